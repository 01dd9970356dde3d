// The main window's states, options, start-up and shut-down.
#include "app/AppPaths.h"
#include "journal/ActivityLog.h"
#include "profiles/ConnectionProfile.h"
#include "profiles/ProfileStore.h"
#include "send/EnvoiFrm.h"
#include "send/SendListModel.h"
#include "send/SendListView.h"
#include "settings/CompactPath.h"
#include "settings/Options.h"
#include "settings/Settings.h"
#include "settings/WindowPlacement.h"
#include "settings/WindowPlacementUi.h"
#include "site/ListeDossier.h"
#include "site/SiteCache.h"
#include "ui/Icons.h"
#include "ui/MessageBox.h"
#include "ui/WindowLife.h"
#include "ui_EnvoiFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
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
    SetLogFailureHandler({});
    delete m_browser.data(); // its jobs use the sessions below
    m_job.reset();           // cancels the run and waits for it, before the connection goes
}

// A change of setting or a journal entry that could not reach the disk is told, after the
// action that made it.
void EnvoiFrm::WatchSettingsWrites() {
    QPointer<EnvoiFrm> window(this);
    const auto tell = [window](const QString& message) {
        QMetaObject::invokeMethod(
            qApp,
            [window, message] {
                if (window)
                    CenteredMessageBox(window, message, MsgStyle::kExclamation,
                                       window->windowTitle());
            },
            Qt::QueuedConnection);
    };
    SetSaveFailureHandler(tell);
    SetLogFailureHandler(tell);
}

void EnvoiFrm::RestorePlacement() {
    RestoreWindowPlacement(QString::fromUtf16(kMainWindowSection), this);
    KeepInWorkArea(this);
}

void EnvoiFrm::SetOption(Option option, bool value) {
    WriteOption(option, value);
    m_options.Set(option, value);
    if (option == Option::AvantPlan)
        SetOnTop(this, value);
}

void EnvoiFrm::LoadOptions() {
    m_options = OptionValues::Read();
    SetOnTop(this, m_options.Get(Option::AvantPlan));
    m_debitStd = ReadStandardRate();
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
    m_ui->ProfilCb->clear();
    m_ui->ProfilCb->addItems(names);
    const qsizetype index = names.indexOf(wanted);
    m_ui->ProfilCb->setCurrentIndex(index >= 0 ? static_cast<int>(index) : 0);
    m_fillingProfiles = false;
    SelectProfile(m_ui->ProfilCb->currentText());
}

void EnvoiFrm::ShowProfile() {
    const ConnectionProfile& profile = CurrentProfile();
    m_ui->Txt0->setText(SiteLabel(profile));
    ShowCompactPath(m_ui->Txt1, profile.destination, true);
    m_ui->AvantPlanChk->setChecked(m_options.Get(Option::AvantPlan));
    m_ui->AutoFtpChk->setChecked(m_options.Get(Option::AutoFtp));
    m_ui->AutoCorrectChk->setChecked(m_options.Get(Option::AutoCorrect));
    m_ui->AutoCloseChk->setChecked(m_options.Get(Option::AutoClose));
    m_ui->CopyClipChk->setChecked(m_options.Get(Option::CopyClip));
    m_buttons[14]->setEnabled(IsIdle() && SiteCacheExists());
    m_actions[QStringLiteral("MenuC5")]->setEnabled(m_buttons[14]->isEnabled());
}

void EnvoiFrm::SelectProfile(const QString& name) {
    ConnectionProfile& profile = CurrentProfile();
    if (name == profile.name)
        return;
    profile = ConnectionProfile{};
    profile.name = name;
    StoreCurrentProfileName(name);
    LoadProfile(profile);
    ShowProfile();
    m_fillingProfiles = true;
    m_ui->ProfilCb->setCurrentText(name);
    m_fillingProfiles = false;
}

// The window has its designed size, or the size its captions need when the desktop's font is
// larger than the one it was designed for; it keeps room for the progress lines of a send.
QSize EnvoiFrm::FittedSize(int designedHeight) {
    // The width is the same with the preferences shown or hidden: their captions count.
    const bool progressHidden = m_ui->ProgressPanel->isHidden();
    const bool preferencesHidden = m_ui->Cadre2->isHidden();
    const auto needed = [this] {
        // The main window's layout keeps what its parts needed: ask it afresh.
        centralWidget()->layout()->invalidate();
        centralWidget()->updateGeometry();
        layout()->invalidate();
        return minimumSizeHint();
    };
    m_ui->ProgressPanel->setVisible(true);
    m_ui->Cadre2->setVisible(true);
    const int neededWidth = needed().width();
    m_ui->Cadre2->setHidden(preferencesHidden);
    const int neededHeight = needed().height();
    m_ui->ProgressPanel->setHidden(progressHidden);
    return {std::max(kWidth, neededWidth), std::max(designedHeight, neededHeight)};
}

void EnvoiFrm::ApplyPrefPanel() {
    QToolButton* toggle = m_buttons[11];
    if (m_options.Get(Option::MaskPref)) {
        toggle->setText(QStringLiteral("Affic&her les préférences"));
        toggle->setIcon(ProgramIcon(Picture::Show));
        m_ui->Cadre2->hide();
        setFixedSize(FittedSize(kHeightWithoutPreferences));
    } else {
        toggle->setText(QStringLiteral("M&asquer les préférences"));
        toggle->setIcon(ProgramIcon(Picture::Hide));
        m_ui->Cadre2->show();
        setFixedSize(FittedSize(kHeightWithPreferences));
        if (isVisible())
            KeepInWorkArea(this);
    }
}

void EnvoiFrm::TogglePrefPanel() {
    SetOption(Option::MaskPref, !m_options.Get(Option::MaskPref));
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

void EnvoiFrm::OpenModal(QDialog* window, std::function<void(QDialog&, int)> done) {
    if (m_options.Get(Option::AvantPlan))
        SetOnTop(this, false);
    OpenWindow<QDialog>(window, this, [this, done = std::move(done)](QDialog& ended, int result) {
        if (m_options.Get(Option::AvantPlan))
            SetOnTop(this, true);
        if (done)
            done(ended, result);
    });
}

int EnvoiFrm::RunModal(QDialog* window) {
    if (m_options.Get(Option::AvantPlan))
        SetOnTop(this, false);
    const int result = window->exec();
    if (m_options.Get(Option::AvantPlan))
        SetOnTop(this, true);
    return result;
}

void EnvoiFrm::SetIdle(bool idle) {
    if (idle && m_sendState != SendState::Empty) {
        m_ui->Bouton0->setText(QStringLiteral("&Envoyer"));
        m_ui->Bouton0->setIcon(ProgramIcon(Picture::Send));
    } else if (idle) {
        m_ui->Bouton0->setText(QStringLiteral("Fe&rmer"));
        m_ui->Bouton0->setIcon(ProgramIcon(Picture::Close));
    } else {
        m_ui->Bouton0->setText(QStringLiteral("&Annuler"));
        m_ui->Bouton0->setIcon(ProgramIcon(Picture::Cancel));
    }
    if (m_ui->MajImg->property("tag").toString() == QLatin1String("1"))
        m_ui->MajImg->setVisible(idle);

    for (QMenu* menu : m_menus)
        menu->menuAction()->setEnabled(idle);
    // The items themselves too, or their shortcut keys would still work.
    for (QAction* action : std::as_const(m_actions))
        action->setEnabled(idle);
    if (idle) {
        UpdateListMenu();
        m_actions[QStringLiteral("MenuA5")]->setEnabled(!m_ui->MajImg->isVisible());
        m_actions[QStringLiteral("MenuA6")]->setEnabled(m_ui->MajImg->isVisible());
    }
    m_ui->ProfilCb->setEnabled(idle);
    for (const int i : {1, 2, 4, 5, 6, 7, 10, 12, 13})
        m_buttons[i]->setEnabled(idle);
    for (const int i : {3, 9, 11})
        m_buttons[i]->setVisible(idle);
    m_buttons[14]->setEnabled(idle && SiteCacheExists());
    // A menu item does what its button does, only when its button may.
    m_actions[QStringLiteral("MenuC5")]->setEnabled(m_buttons[14]->isEnabled());

    if (!idle) {
        m_ui->Bouton0->setFocus(); // the other commands are disabled
        m_ui->ProgressPanel->show();
        for (QLabel* label : std::as_const(m_progressLabels))
            label->clear();
        layout()->activate();
        centralWidget()->layout()->activate();
        const auto barTop = [this](QLabel* label) {
            return label->mapTo(centralWidget(), QPoint(0, 0)).y() - kBarGapPixels;
        };
        DestroyProgressBar(m_fileBar);
        DestroyProgressBar(m_totalBar);
        // The bars stand inside the frame of the list, over the progress lines, aligned with
        // their captions.
        const QRect lines(m_ui->ProgressPanel->mapTo(centralWidget(), QPoint(0, 0)),
                          m_ui->ProgressPanel->size());
        m_fileBar = CreateProgressBar(centralWidget(), lines.left(), barTop(m_titleLabels[3]),
                                      lines.width(), QColor(0, 205, 0));
        m_totalBar = CreateProgressBar(centralWidget(), lines.left(), barTop(m_titleLabels[0]),
                                       lines.width());
    } else {
        DestroyProgressBar(m_fileBar);
        DestroyProgressBar(m_totalBar);
        m_ui->ProgressPanel->hide();
    }
    m_ui->ListFtp->SetDropsAllowed(idle);
    if (m_browsing)
        EnableCommands(false); // the site is being reached: nothing else meanwhile
}

void EnvoiFrm::MainButtonClicked() {
    if (Sending()) {
        CancelSend();
        return;
    }
    // Files still waiting for their size are completed first: the send counts them.
    if (m_timer1.isActive()) {
        m_timer1.stop();
        m_model->ReadAllSizes();
        UpdateTotals();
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
    ShowUpdateIndicator(); // what the last check announced, before any network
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
    // A password may be left out on purpose: it is asked at connection.
    if (profile.login.isEmpty() || profile.server.isEmpty())
        EditProfile();
    m_lastFile = m_commandLine.value(0);
    if (m_commandLine.size() > 1) {
        AddDroppedPaths(m_commandLine); // files dropped on the launcher: as if on the list
    } else if (!m_lastFile.isEmpty() && QFileInfo(m_lastFile).isDir()) {
        AddImmediately({m_lastFile}); // a folder: the files below it
    } else if (!m_lastFile.isEmpty()) {
        if (CheckIsFile())
            SelectFichier(m_lastFile, false);
        else
            close();
    } else {
        m_sendState = SendState::Empty;
        SetIdle(true);
    }
    // At most one unasked check every 14 days, in the background.
    if (isVisible() && !UpdateServerBase().isEmpty() &&
        StartupCheckDue(ReadTextOption(TextOption::UpdateCheckDate), QDate::currentDate()))
        CheckForUpdate(false);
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
    // The browser goes first: its jobs stop and are waited for while the sessions live.
    delete m_browser.data();
    if (m_job) {
        m_job->Cancel();
        m_job->Wait();
    }
    m_internet->CancelAll();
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
