#pragma once

#include "profiles/ConnectionProfile.h"
#include "remote/RemoteJobs.h"
#include "site/SiteCache.h"
#include "site/SiteChanges.h"

#include <QDialog>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class QAbstractButton;
class QPushButton;
class QAction;
class QLabel;
class QMenu;
class QTreeView;

namespace Ui {
class ListeDossier;
}

namespace kestrane {

class FileListModel;
struct IndexPageInput;
class FtpControl;
class RemoteJob;
class RemoteSession;
struct RemoteResult;
class InternetSession;
class ListJob;
class SiteReadJob;
class SiteTreeModel;

// What the main window gives the site browser when it opens it.
struct BrowserContext {
    ConnectionProfile profile;
    QString accountLabel;
    // The destination folder the main window shows, trimmed.
    QString destination;
    // Start from the site cache file when there is one, rather than reading the whole site.
    bool quickBrowse = true;
    // Told when the browser changed the profile (a folder defined as the subdomain), after the
    // change was stored.
    std::function<void(const ConnectionProfile& profile)> profileChanged;
};

// The remote site browser: the site's folder tree on the left, the files of the selected folder
// on the right, and the folder commands. It reads the tree through the internet session's
// connection (logged in by the caller) or from the site cache file, and lists files and changes
// folders through the FTP control. Every network step is a job: the window stays responsive, and
// "&Annuler" or closing it stops a read at once. "&OK   " returns the selected folder relative
// to the base (`Tag` "1", `Result`).
class ListeDossier : public QDialog {
    Q_OBJECT
public:
    ListeDossier(InternetSession& internet, FtpControl& control, BrowserContext context,
                 QWidget* parent = nullptr);
    ~ListeDossier() override;

    QString Tag() const { return m_tag; }
    // After "&OK   ": the chosen folder, "/" and its path below the base, or empty for the base.
    QString Result() const { return m_result; }
    // The server path of the selected folder; empty for the top of an ordinary account.
    QString DossierLbl() const;
    const SiteBase& Base() const { return m_base; }
    bool IsBusy() const { return m_busy; }
    // A list or a change is under way (the commands are disabled meanwhile).
    bool IsWorking() const;

    void ShowStatus(const QString& text);
    void FillFileList();
    void SelectFolder(const QString& path);
    void ShowFolder();
    void UpdateFolderCount();
    int SelectedFileCount() const;
    void EnableBrowserCommands(bool on);

    // Folder commands.
    void AddFolder();
    void DeleteFolder();
    void RenameFolder();
    void MoveFolder();

    // File commands, on the selected rows of the file list.
    void DeleteFiles();
    void RenameFile();
    void MoveFiles();
    void CopyPublicAddresses();
    void PublicDownload();
    void DownloadFile();
    void ViewFile();
    void EditFile();
    void DefineSubdomain();
    void MakeIndexPage();
    void ShowStatistics();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Open();
    void FillTree();
    void StartFullRead();
    void TreeReady(SiteTree tree);
    void ShowTree(SiteTree tree);
    void ShowDossierLbl();
    // The main window's destination follows its folder when that is renamed or moved, and goes
    // to the parent when it is deleted.
    void DestinationFolderChanged(const QString& from, const QString& to);
    void DestinationFolderDeleted(const QString& path);
    void ListFinished(ListJob* job, const QString& folder);
    void FilterClicked(int filter);
    void SortFiles(int column);
    void ConnectCommands();
    // The selected node, -1 when none.
    int SelectedNode() const;
    QString SelectedPath() const;
    // A folder renamed or moved on the server: the folder selected, the destination following.
    void FolderRenamed(const QString& from, const QString& to);
    // How the changes are made and recorded.
    SiteContext ChangeContext() const;
    // A change on the control connection, from the tree shown; `done` runs once it ended unless
    // the window is closing (the job has recorded what the server did either way).
    void RunChange(SiteChangeJob::Work work,
                   std::function<void(SiteChangeJob& job, const RemoteResult& result)> done);
    // A folder change: the tree it gives is shown and `done` runs when it succeeded; the
    // refusal with the server's reason is shown when it failed.
    void RunFolderChange(SiteChangeJob::Work work, const QString& refusal, const QString& title,
                         std::function<void()> done);
    // Whether the node is another folder than the top one; tells the user when it is not.
    bool NotTheTopFolder(int node, const QString& title);
    // Whether a name typed for a folder can be used; shows `refusal` when it cannot.
    bool AcceptableName(const QString& name, const QString& refusal, const QString& title);
    void PressIfEnabled(int button);
    // The names of the selected files, in list order.
    QStringList SelectedNames() const;
    // For the single-file commands: the first selected row, or -1 after telling the user that
    // none or more than one is selected.
    int SingleSelectedRow(const QString& noneMessage, const QString& manyMessage,
                          const QString& title);
    QString RemotePathOf(const QString& name) const;
    // Writes the index page and sends it; `replacedCopy` is where the page it replaces was kept
    // (empty when it replaces none).
    void PublishIndexPage(const IndexPageInput& input, const QString& replacedCopy);
    // After a change of several files: one summary of what the server refused.
    void TellRefusals(const SiteChangeJob& job, const QString& participle, const QString& title);

    std::unique_ptr<::Ui::ListeDossier> m_ui;
    InternetSession& m_internet;
    FtpControl& m_control;
    BrowserContext m_context;
    SiteBase m_base;
    QString m_cachePath;
    QString m_tag;
    QString m_result;
    QString m_dossier;      // the label's full text
    QString m_listedFolder; // the folder whose files the list shows
    int m_reselectRow = -1; // selected again once the list is filled
    int m_filter = 0;
    bool m_activated = false;
    bool m_busy = false;
    bool m_changing = false; // a folder command waits for the server
    SiteTreeModel* m_treeModel = nullptr;
    FileListModel* m_fileModel = nullptr;
    QPointer<SiteReadJob> m_readJob;
    QPointer<ListJob> m_listJob;
    QLabel* m_statusText = nullptr;
    QLabel* m_zoneText = nullptr;
    QMap<int, QAbstractButton*> m_buttons;
    QPushButton* m_rereadButton = nullptr; // "Relecture complète", when a read went wrong
    bool m_readAgain = false;              // a full read was made in this opening
    QList<FolderEntry> m_contents;         // the folder listed, whatever the filter
    QTimer m_settle;                       // the selection rests on a folder: list it
};

} // namespace kestrane
