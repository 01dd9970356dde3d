#pragma once

#include "remote/FtpControl.h"
#include "remote/InternetSession.h"
#include "send/FolderFiles.h"
#include "send/UploadJob.h"
#include "settings/Options.h"
#include "ui/ProgressBar.h"
#include "update/UpdateCheck.h"

#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace Ui {
class EnvoiFrm;
}

namespace kestrane {

class SendListModel;
class SendListView;

// What the send list holds: the main button's meaning follows it.
enum class SendState { Empty = 0, Files = 1, Sending = 2 };

// The program's main window, open for the whole run: the current profile, the send list, the
// options and, while a send runs, its progress. Every other window is opened from here.
class EnvoiFrm : public QMainWindow {
    Q_OBJECT
public:
    // `commandLine` is the one path given to this start, taken into the send list at the first
    // activation.
    explicit EnvoiFrm(const QStringList& commandLine = {}, QWidget* parent = nullptr);
    ~EnvoiFrm() override;

    // Restores the stored position and keeps the window inside the screen's work area.
    void RestorePlacement();

    // Send list
    void SelectFichier(const QString& path, bool immediate);
    void CompleteAdd();
    void RemoveItems(bool sentOnly);
    void ClearList();
    void ConfirmClearList();
    void PickFiles();
    void PickFolder();
    void MoveItem(int mode);
    void UpdateTotals();
    void UpdateListMenu();
    // Files dropped on the list or handed over by a later start.
    void AddDroppedPaths(const QStringList& paths);
    // Adds files with their sizes at once (the file dialog, drops).
    // Files, and folders with the files below them (asked first above kFolderFilesAsked).
    void AddImmediately(const QStringList& paths);
    static constexpr int kFolderFilesAsked = 1000;
    void ReceiveHandOver(const QStringList& paths);
    // The interval of the deferred completion (2 s; shorter in tests).
    void SetCompletionInterval(int milliseconds);
    SendListModel* SendListRows() const { return m_model; }

    // Window states and options
    void SetIdle(bool idle);
    bool IsIdle() const { return m_sendState != SendState::Sending; }
    void LoadOptions();
    void ApplyPrefPanel();
    void TogglePrefPanel();
    void ShowProfile();
    void SelectProfile(const QString& name);
    static void SetOnTop(QWidget* window, bool onTop);
    // Shows a child window modally, out of the always-on-top layer while it is open; returns
    // its result.
    int RunModal(class QDialog* window);
    // The same without waiting: `window` opens modal to this one, deletes itself once closed,
    // and `done` then runs with it and its result.
    void OpenModal(class QDialog* window, std::function<void(QDialog& window, int result)> done);

    // Profiles
    void ChooseProfile();
    void EditProfile();
    void AddProfile();
    void RenameProfile();
    void DeleteProfile();

    // The upload run, started by the main button when files are listed. It returns at once;
    // the run goes on in its job and the window follows it until `RunEnded`.
    void SendList();
    void CancelSend();
    bool Sending() const { return m_sendState == SendState::Sending; }
    // Ends the window's work for good: a send in progress is cancelled and waited for, the
    // working copies go and the placement is saved. Closing the window and quitting the
    // program both come here.
    void ShutDown();
    // Puts the public addresses of the last run on the clipboard; from the button, says so when
    // there are none.
    void CopyAddresses(bool fromButton);
    QStringList AddressList() const { return m_addresses; }
    void SaveThroughput(qint64 bytesPerSecond);
    FtpControl& Ftp() { return m_xFtp; }
    // Opens the activity journal.
    void ShowJournal();
    // The site browser, after logging in to the site (`quick`: from the memorised folder tree
    // when there is one); a folder confirmed there becomes the destination.
    void BrowseSite(bool quick);
    void ConnectForBrowsing(bool quick);
    // Picks the destination from the memorised folder tree, without connecting.
    void ChooseDestination();
    // All commands off while the site is reached and browsed, then back as the idle window has
    // them.
    void EnableCommands(bool on);
    // Asks the update server whether another version is published (on a thread of its own;
    // the window stays usable). Forced: from the help menu, which is told the outcome.
    void CheckForUpdate(bool forced);
    bool CheckingForUpdate() const { return m_updateCheck != nullptr; }
    // The update picture, from the values of the last successful check.
    void ShowUpdateIndicator();
    void ShowUpdateWindow();
    void ShowHistory();
    void ShowAbout();

    SendState GetSendState() const { return m_sendState; }
    void SetSendState(SendState state) { m_sendState = state; }
    const QString& Selection() const { return m_selection; }
    void SetSelection(const QString& text) { m_selection = text; }
    bool QuickBrowse() const { return m_quickBrowse; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FinishForm();
    void ConnectCommands();

    QSize FittedSize(int designedHeight);
    void FirstActivation();
    void ShowBrowser(const ConnectionProfile& profile);
    // After the browser, or a failed attempt to reach the site: the window is idle again.
    void BrowsingEnded();
    void WatchSettingsWrites();
    void StartSending();
    void SendFiles();
    void RunEnded();
    void ShowProgress(const RunProgress& progress);
    void SetStatus(const QString& text);
    void MainButtonClicked();
    bool CheckIsFile();
    // The paths whose file names may reach the server; says which were refused.
    QStringList WithoutUnsendableNames(const QStringList& paths);
    QList<FolderFile> WithoutUnsendableNames(const QList<FolderFile>& files);
    // Appends the files below `folder`; false when there are none or the person declined.
    bool ExpandFolder(const QString& folder, QList<FolderFile>& files);
    void SetOption(Option option, bool value);
    void FillProfileList(const QString& wanted);
    // Asks for a profile name; empty when cancelled or refused (the message already shown).
    QString AskProfileName(const QString& title, const QString& current);
    void DeleteTempFiles();
    QList<int> SelectedRows() const;
    int CurrentRow() const;
    void SelectRow(int row);

    std::unique_ptr<::Ui::EnvoiFrm> m_ui;
    QStringList m_commandLine;
    QString m_lastFile;
    QString m_selection;
    QStringList m_addresses;
    FtpControl m_xFtp;
    // The connection of the site browser and of single-file transfers.
    std::unique_ptr<InternetSession> m_internet;
    bool m_browsing = false;
    QPointer<class ListeDossier> m_browser; // while it is open
    std::unique_ptr<UploadJob> m_job;       // the run in progress
    QPointer<UpdateCheckJob> m_updateCheck;
    bool m_reportUpdateCheck = false; // someone asked: the outcome is told
    QString m_runWord;                // "du fichier" or "des fichiers", for its status texts
    qint64 m_measuredRate = 0;
    bool m_closeAfterRun = false;
    bool m_shutDown = false;
    bool m_firstActivationDone = false;
    bool m_quickBrowse = false;
    bool m_fillingProfiles = false;
    // What the list holds and whether a send runs: the main button, the commands and the
    // progress lines follow it.
    SendState m_sendState = SendState::Empty;
    OptionValues m_options;
    qint64 m_debitStd = 0;

    SendListModel* m_model = nullptr;
    QTimer m_timer1;
    QList<QLabel*> m_titleLabels;
    QList<QLabel*> m_progressLabels;
    QMap<int, QToolButton*> m_buttons; // Bouton(1..14)
    QList<QMenu*> m_menus;
    QMap<QString, QAction*> m_actions; // by object name: MenuF0, MenuL3, ...
    ProgressBarHandle m_fileBar;
    ProgressBarHandle m_totalBar;
};

} // namespace kestrane
