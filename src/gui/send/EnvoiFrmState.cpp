// The main window's states, options, start-up and shut-down.
#include "app/AppPaths.h"
#include "profiles/ConnectionProfile.h"
#include "send/EnvoiFrm.h"
#include "send/SendListModel.h"
#include "send/SendListView.h"
#include "settings/CompactPath.h"
#include "settings/Settings.h"
#include "settings/WindowPlacement.h"
#include "settings/WindowPlacementUi.h"
#include "site/SiteCache.h"
#include "ui/Icons.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace kestrane {

namespace {

constexpr int kWidth = 417;
constexpr int kHeightWithPreferences = 637;
constexpr int kHeightWithoutPreferences = 496;
constexpr int kBarGapPixels = 260 / 15;

} // namespace

EnvoiFrm::~EnvoiFrm() {
    SetSaveFailureHandler({});
    m_job.reset(); // cancels the run and waits for it, before the connection goes
}

// A change of setting that could not reach the disk is told, after the action that made it.
void EnvoiFrm::WatchSettingsWrites() {
    QPointer<EnvoiFrm> window(this);
    SetSaveFailureHandler([window](const QString& message) {
        QMetaObject::invokeMethod(
            qApp,
            [window, message] {
                if (window)
                    CenteredMessageBox(window, message, MsgStyle::kExclamation,
                                       window->windowTitle());
            },
            Qt::QueuedConnection);
    });
}

void EnvoiFrm::RestorePlacement() {
    RestoreWindowPlacement(QString::fromUtf16(kMainWindowSection), this);
    KeepInWorkArea(this);
}

void EnvoiFrm::SetOption(const char* key, bool value) {
    WriteBoolSetting(StandardProfileName(), QLatin1String(key), value);
    const QByteArrayView name(key);
    if (name == "AvantPlan") {
        m_avantPlan = value;
        SetOnTop(this, value);
    } else if (name == "AutoFtp") {
        m_autoFtp = value;
    } else if (name == "AutoCorrect") {
        m_autoCorrect = value;
    } else if (name == "AutoClose") {
        m_autoClose = value;
    } else if (name == "CopyClip") {
        m_copyClip = value;
    }
}

void EnvoiFrm::LoadOptions() {
    m_avantPlan = ReadIntSetting(StandardProfileName(), QStringLiteral("AvantPlan")) == -1;
    SetOnTop(this, m_avantPlan);
    m_maskPref = ReadBoolSetting(StandardProfileName(), QStringLiteral("MaskPref"));
    m_autoFtp = ReadBoolSetting(StandardProfileName(), QStringLiteral("AutoFtp"));
    m_autoCorrect = ReadBoolSetting(StandardProfileName(), QStringLiteral("AutoCorrect"));
    m_autoClose = ReadBoolSetting(StandardProfileName(), QStringLiteral("AutoClose"));
    m_copyClip = ReadBoolSetting(StandardProfileName(), QStringLiteral("CopyClip"));
    m_debitStd = ReadIntSetting(StandardProfileName(), QStringLiteral("DebitStd"));
    ApplyPrefPanel();

    ConvertStoredPasswordsOnce();

    ConnectionProfile& profile = CurrentProfile();
    profile = ConnectionProfile{};
    profile.name = StoredCurrentProfileName();
    LoadProfile(profile);
    FillProfileList(profile.name);
    ShowProfile();
}

// Fills the profile list and chooses the wanted entry, or the first one when it is not listed;
// the chosen entry becomes the current profile.
void EnvoiFrm::FillProfileList(const QString& wanted) {
    const QStringList names = ListProfileNames();
    m_fillingProfiles = true;
    m_profiles->clear();
    m_profiles->addItems(names);
    const qsizetype index = names.indexOf(wanted);
    m_profiles->setCurrentIndex(index >= 0 ? static_cast<int>(index) : 0);
    m_fillingProfiles = false;
    SelectProfile(m_profiles->currentText());
}

void EnvoiFrm::ShowProfile() {
    const ConnectionProfile& profile = CurrentProfile();
    m_account->setText(AccountLabel(profile));
    ShowCompactPath(m_destination, profile.destination, true);
    m_avantPlanChk->setChecked(m_avantPlan);
    m_autoFtpChk->setChecked(m_autoFtp);
    m_autoCorrectChk->setChecked(m_autoCorrect);
    m_autoCloseChk->setChecked(m_autoClose);
    m_copyClipChk->setChecked(m_copyClip);
    m_buttons[14]->setEnabled(m_idle && SiteCacheExists());
}

void EnvoiFrm::SelectProfile(const QString& name) {
    ConnectionProfile& profile = CurrentProfile();
    if (name == profile.name)
        return;
    profile = ConnectionProfile{};
    profile.name = name;
    WriteSetting(StandardProfileName(), QStringLiteral("Profil"), name);
    LoadProfile(profile);
    ShowProfile();
    m_fillingProfiles = true;
    m_profiles->setCurrentText(name);
    m_fillingProfiles = false;
}

// The window has its designed size, or the size its captions need when the desktop's font is
// larger than the one it was designed for; it keeps room for the progress lines of a send.
QSize EnvoiFrm::FittedSize(int designedHeight) {
    const bool progressHidden = m_progressPanel->isHidden();
    m_progressPanel->setVisible(true);
    const QSize needed = minimumSizeHint();
    m_progressPanel->setHidden(progressHidden);
    return {std::max(kWidth, needed.width()), std::max(designedHeight, needed.height())};
}

void EnvoiFrm::ApplyPrefPanel() {
    QToolButton* toggle = m_buttons[11];
    if (m_maskPref) {
        toggle->setText(QStringLiteral("&Afficher les préférences"));
        toggle->setIcon(ThemeIcon("go-down", QStyle::SP_TitleBarUnshadeButton));
        m_prefFrame->hide();
        setFixedSize(FittedSize(kHeightWithoutPreferences));
    } else {
        toggle->setText(QStringLiteral("M&asquer les préférences"));
        toggle->setIcon(ThemeIcon("go-up", QStyle::SP_TitleBarShadeButton));
        m_prefFrame->show();
        setFixedSize(FittedSize(kHeightWithPreferences));
        if (isVisible())
            KeepInWorkArea(this);
    }
}

void EnvoiFrm::TogglePrefPanel() {
    m_maskPref = !m_maskPref;
    WriteBoolSetting(StandardProfileName(), QStringLiteral("MaskPref"), m_maskPref);
    ApplyPrefPanel();
}

void EnvoiFrm::SetOnTop(QWidget* window, bool onTop) {
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    const bool wasVisible = window->isVisible();
    const QRect geometry = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (wasVisible) {
        window->setGeometry(geometry);
        window->show();
    }
}

int EnvoiFrm::RunModal(QDialog* window) {
    if (m_avantPlan)
        SetOnTop(this, false);
    const int result = window->exec();
    if (m_avantPlan)
        SetOnTop(this, true);
    return result;
}

void EnvoiFrm::SetIdle(bool idle) {
    m_idle = idle;
    if (idle && m_sendState != SendState::Empty) {
        m_mainButton->setText(QStringLiteral("&Envoyer"));
        m_mainButton->setIcon(ThemeIcon("document-send", QStyle::SP_ArrowUp));
    } else if (idle) {
        m_mainButton->setText(QStringLiteral("&Fermer"));
        m_mainButton->setIcon(ThemeIcon("window-close", QStyle::SP_DialogCloseButton));
    } else {
        m_mainButton->setText(QStringLiteral("&Annuler"));
        m_mainButton->setIcon(ThemeIcon("process-stop", QStyle::SP_BrowserStop));
    }
    if (m_majImg->property("tag").toString() == QLatin1String("1"))
        m_majImg->setVisible(idle);

    for (QMenu* menu : m_menus)
        menu->menuAction()->setEnabled(idle);
    // The items themselves too, or their shortcut keys would still work.
    for (QAction* action : std::as_const(m_actions))
        action->setEnabled(idle);
    if (idle) {
        UpdateListMenu();
        m_actions[QStringLiteral("MenuA6")]->setEnabled(m_majImg->isVisible());
    }
    m_profiles->setEnabled(idle);
    for (const int i : {1, 2, 4, 5, 6, 7, 10, 12, 13})
        m_buttons[i]->setEnabled(idle);
    for (const int i : {3, 9, 11})
        m_buttons[i]->setVisible(idle);
    m_buttons[14]->setEnabled(idle && SiteCacheExists());

    if (!idle) {
        m_mainButton->setFocus(); // the other commands are disabled
        m_progressPanel->show();
        for (QLabel* label : std::as_const(m_progressLabels))
            label->clear();
        layout()->activate();
        centralWidget()->layout()->activate();
        const auto barTop = [this](QLabel* label) {
            return label->mapTo(centralWidget(), QPoint(0, 0)).y() - kBarGapPixels;
        };
        DestroyProgressBar(m_fileBar);
        DestroyProgressBar(m_totalBar);
        m_fileBar = CreateProgressBar(centralWidget(), 8, barTop(m_titleLabels[3]),
                                      m_connectionFrame->width(), QColor(0, 205, 0));
        m_totalBar = CreateProgressBar(centralWidget(), 8, barTop(m_titleLabels[0]),
                                       m_connectionFrame->width());
    } else {
        DestroyProgressBar(m_fileBar);
        DestroyProgressBar(m_totalBar);
        m_progressPanel->hide();
    }
    m_list->SetDropsAllowed(idle);
}

void EnvoiFrm::MainButtonClicked() {
    if (!m_idle) {
        CancelSend();
        return;
    }
    if (m_sendState == SendState::Empty) {
        close();
        return;
    }
    SendList();
}

void EnvoiFrm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_firstActivationDone) {
        m_firstActivationDone = true;
        // After the window is on screen: its frame is known, and windows opened now come over it.
        QTimer::singleShot(0, this, &EnvoiFrm::FirstActivation);
    }
}

void EnvoiFrm::FirstActivation() {
    KeepInWorkArea(this);
    if (const QString problem = SettingsReadProblem(); !problem.isEmpty()) {
        CenteredMessageBox(this,
                           problem + QStringLiteral("\n\nKestrane démarre avec les réglages par "
                                                    "défaut et n'enregistrera aucun changement, "
                                                    "pour ne pas écraser ce fichier."),
                           MsgStyle::kExclamation, windowTitle());
    }
    ShowProfile(); // the destination is shortened to the width its box now has
    m_addresses.clear();
    UpdateTotals();
    const ConnectionProfile& profile = CurrentProfile();
    if (profile.login.isEmpty() || profile.server.isEmpty() || profile.password.isEmpty())
        EditProfile();
    m_lastFile = m_commandLine;
    if (!m_lastFile.isEmpty()) {
        if (CheckIsFile())
            SelectFichier(m_lastFile, false);
        else
            close();
    } else {
        m_sendState = SendState::Empty;
        SetIdle(true);
    }
}

void EnvoiFrm::closeEvent(QCloseEvent* event) {
    // Closing during a send cancels it; the window closes once the run has ended (a cancel
    // wins within a second).
    if (Sending()) {
        m_closeAfterRun = true;
        CancelSend();
        event->ignore();
        return;
    }
    ShutDown();
    event->accept();
}

void EnvoiFrm::ShutDown() {
    if (m_shutDown)
        return;
    m_shutDown = true;
    if (m_job) {
        m_job->Cancel();
        m_job->Wait();
    }
    m_timer1.stop();
    DeleteTempFiles();
    SaveWindowPlacement(QString::fromUtf16(kMainWindowSection), this);
}

// Working copies go; folders inside the working folder are left alone.
void EnvoiFrm::DeleteTempFiles() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QDir temp(TempFolder());
    for (const QString& name : temp.entryList(QDir::Files | QDir::Hidden | QDir::System))
        temp.remove(name);
    QApplication::restoreOverrideCursor();
}

} // namespace kestrane
