// The main window's form, its pictures and the wiring of its commands.
#include "send/EnvoiFrm.h"

#include "app/AppPaths.h"
#include "profiles/PasswordGate.h"
#include "send/SendListModel.h"
#include "send/SendListView.h"
#include "settings/WindowPlacement.h"
#include "sync/SyncFrm.h"
#include "ui/AccessibleNames.h"
#include "ui/ClickFilter.h"
#include "ui/Icons.h"
#include "ui/WindowLife.h"
#include "ui_EnvoiFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

namespace kestrane {

EnvoiFrm::EnvoiFrm(const QStringList& commandLine, QWidget* parent)
    : QMainWindow(parent), m_ui(std::make_unique<::Ui::EnvoiFrm>()), m_commandLine(commandLine) {
    // The order matters: FinishForm fills m_buttons and m_actions before ConnectCommands looks
    // them up, and the options and totals are loaded once the commands are wired.
    m_ui->setupUi(this);
    setWindowTitle(NormalCaption());
    // No maximise button: the window sets its own size. Without CustomizeWindowHint, window
    // managers show the buttons they like.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    m_timer1.setObjectName(QStringLiteral("Timer1"));
    m_xFtp.setObjectName(QStringLiteral("xFtp"));
    m_internet = std::make_unique<InternetSession>();
    m_internet->setObjectName(QStringLiteral("InternetSession"));
    // Each start restarts the 2000 ms wait, so CompleteAdd runs once, two seconds after the latest
    // start.
    m_timer1.setSingleShot(true);
    m_timer1.setInterval(2000);
    connect(&m_timer1, &QTimer::timeout, this, &EnvoiFrm::CompleteAdd);

    WatchSettingsWrites();
    FinishForm();
    NameButtonsForScreenReaders(this);
    ConnectCommands();
    SetIdle(true);
    LoadOptions();
    UpdateTotals();
}

// What the form cannot say by itself: the buttons and menus gathered by number, the pictures,
// the list's model and column widths.
void EnvoiFrm::FinishForm() {
    for (QToolButton* button : findChildren<QToolButton*>()) {
        bool numbered = false;
        // "Bouton12" gives mid(6) = "12", so index 12; a suffix that is not a number fails toInt
        // and the button is left out. Bouton0 is a QPushButton, so it never enters this map.
        const int index = button->objectName().mid(6).toInt(&numbered);
        if (button->objectName().startsWith(QLatin1String("Bouton")) && numbered)
            m_buttons[index] = button;
    }
    for (QAction* action : findChildren<QAction*>()) {
        // Actions are keyed by their whole object name, e.g. "MenuL3".
        if (action->objectName().startsWith(QLatin1String("Menu")))
            m_actions[action->objectName()] = action;
    }
    // The order is relied on: index 1 is the list's context menu, popped up when the list asks for
    // its menu.
    m_menus = {m_ui->FichMenu, m_ui->ContextL, m_ui->ProfilMenu, m_ui->ConMenu, m_ui->AideMenu};
    for (int i = 0; i < 4; ++i) {
        // findChild gives null for a missing name, so these lists keep four slots either way.
        m_titleLabels.append(findChild<QLabel*>(QStringLiteral("LblTitre%1").arg(i)));
        m_progressLabels.append(findChild<QLabel*>(QStringLiteral("ProgressLbl%1").arg(i)));
    }

    // Buttons 0 and 11 get no picture from this table.
    const std::pair<int, Picture> pictures[] = {
        {13, Picture::ChangeProfile}, {6, Picture::AddProfile},         {5, Picture::DeleteProfile},
        {4, Picture::RenameProfile},  {1, Picture::EditConnection},     {2, Picture::BrowseQuick},
        {12, Picture::BrowseFull},    {14, Picture::ChooseDestination}, {7, Picture::SelectFiles},
        {10, Picture::ClearList},     {8, Picture::CopyAddresses},      {9, Picture::Journal},
        {3, Picture::About}};
    for (const auto& [index, picture] : pictures)
        m_buttons[index]->setIcon(ProgramIcon(picture));
    m_ui->MajImg->setPixmap(ProgramIcon(Picture::UpdateAvailable).pixmap(20, 20));
    m_ui->MajImg->setVisible(false);

    m_model = new SendListModel(this);
    m_ui->ListFtp->setModel(m_model);
    // The three widths keep the ratio 2 : 1 : 3 (3528 = 2 × 1764, 5292 = 3 × 1764).
    m_ui->ListFtp->header()->resizeSection(0, 3528 / kTwipsPerPixel);
    m_ui->ListFtp->header()->resizeSection(1, 1764 / kTwipsPerPixel);
    m_ui->ListFtp->header()->resizeSection(2, 5292 / kTwipsPerPixel);

    connect(m_ui->ContextL, &QMenu::aboutToShow, this, &EnvoiFrm::UpdateListMenu);
    // The move commands start disabled; UpdateListMenu runs before each showing of the list menu.
    for (const char* name : {"MenuL3", "MenuL4", "MenuL5", "MenuL6"})
        m_actions[QLatin1String(name)]->setEnabled(false);
    m_actions[QStringLiteral("MenuA6")]->setEnabled(false);
    // Checking for an update and showing the update window are offered one at a time, following
    // the update picture, which starts hidden; hence MenuA6 starts disabled.
    connect(m_ui->AideMenu, &QMenu::aboutToShow, this, [this] {
        m_actions[QStringLiteral("MenuA5")]->setEnabled(!m_ui->MajImg->isVisible());
        m_actions[QStringLiteral("MenuA6")]->setEnabled(m_ui->MajImg->isVisible());
    });
}

void EnvoiFrm::ConnectCommands() {
    // Looks the button up by number; the handler may be a member function or a lambda.
    const auto onClick = [this](int index, auto handler) {
        connect(m_buttons[index], &QToolButton::clicked, this, handler);
    };
    const auto onMenu = [this](const char* name, auto handler) {
        connect(m_actions[QLatin1String(name)], &QAction::triggered, this, handler);
    };
    // true gives the quick browse (button 2, MenuC2), false the full one (button 12, MenuC3).
    const auto browse = [this](bool quick) {
        return [this, quick] {
            BrowseSite(quick);
        };
    };
    const auto chooseDestination = [this] {
        ChooseDestination();
    };

    // The main button is wired directly, outside the numbered map.
    connect(m_ui->Bouton0, &QPushButton::clicked, this, &EnvoiFrm::MainButtonClicked);
    onClick(1, &EnvoiFrm::EditProfile);
    onClick(2, browse(true));
    onClick(3, &EnvoiFrm::ShowAbout);
    WhenClicked(m_ui->MajImg, [this] { ShowUpdateWindow(); });
    onClick(4, &EnvoiFrm::RenameProfile);
    onClick(5, &EnvoiFrm::DeleteProfile);
    onClick(6, &EnvoiFrm::AddProfile);
    onClick(7, &EnvoiFrm::PickFiles);
    onClick(8, [this] { CopyAddresses(true); });
    onClick(9, &EnvoiFrm::ShowJournal);
    onClick(10, &EnvoiFrm::ConfirmClearList);
    onClick(11, &EnvoiFrm::TogglePrefPanel);
    onClick(12, browse(false));
    onClick(13, &EnvoiFrm::ChooseProfile);
    onClick(14, chooseDestination);

    onMenu("MenuF0", &EnvoiFrm::PickFiles);
    onMenu("MenuF1", &EnvoiFrm::PickFolder);
    onMenu("MenuF2", &EnvoiFrm::close);
    onMenu("MenuL0", [this] { RemoveItems(false); });
    onMenu("MenuL1", &EnvoiFrm::ConfirmClearList);
    onMenu("MenuL8", [this] { CopyAddresses(true); }); // the button's, for the keyboard
    // Mode 0 goes with MenuL3 and mode 3 with MenuL6.
    for (int mode = 0; mode < 4; ++mode)
        connect(m_actions[QStringLiteral("MenuL%1").arg(mode + 3)], &QAction::triggered, this,
                [this, mode] { MoveItem(mode); });
    onMenu("MenuP0", &EnvoiFrm::ChooseProfile);
    onMenu("MenuP2", &EnvoiFrm::AddProfile);
    onMenu("MenuP4", &EnvoiFrm::DeleteProfile);
    onMenu("MenuP5", &EnvoiFrm::RenameProfile);
    onMenu("MenuC0", &EnvoiFrm::EditProfile);
    onMenu("MenuC2", browse(true));
    onMenu("MenuC3", browse(false));
    onMenu("MenuC4", [this] {
        // The site folder as a path on the server: the subdomain's folder comes first.
        const ConnectionProfile& profile = CurrentProfile();
        QString folder = profile.destination;
        // For subdomain "blog", destination "www" and "/www" both give "/blog/www"; an empty
        // destination gives "/blog/". Without a subdomain the destination is used as is.
        if (!profile.subdomain.isEmpty())
            folder = QLatin1Char('/') + profile.subdomain +
                     (folder.startsWith(QLatin1Char('/')) ? folder : QLatin1Char('/') + folder);
        // The profile and folder are captured by value, so the window opens with the values taken
        // at the click even if the password is read from the keyring first.
        WithPassword(this, profile, [this, profile, folder] {
            OpenWindow(new SyncFrm({profile, folder}, this), this);
        });
    });
    onMenu("MenuC5", chooseDestination);
    onMenu("MenuA2", &EnvoiFrm::ShowJournal);
    onMenu("MenuA0", &EnvoiFrm::ShowAbout);
    onMenu("MenuA4", &EnvoiFrm::ShowHistory);
    onMenu("MenuA5", [this] { CheckForUpdate(true); });
    onMenu("MenuA6", &EnvoiFrm::ShowUpdateWindow);

    connect(m_ui->ListFtp, &SendListView::pathsDropped, this, &EnvoiFrm::AddDroppedPaths);
    connect(m_ui->ListFtp, &SendListView::listMenuRequested, this, [this](const QPoint& at) {
        // The list menu is not offered while sending.
        if (m_sendState != SendState::Sending)
            m_menus[1]->popup(at);
    });
    connect(m_ui->ProfilCb, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        // m_fillingProfiles keeps refills of the combo box from selecting profiles; an empty name,
        // as when the box is cleared, is ignored.
        if (!m_fillingProfiles && !name.isEmpty())
            SelectProfile(name);
    });
    const std::pair<QCheckBox*, Option> options[] = {{m_ui->AvantPlanChk, Option::AvantPlan},
                                                     {m_ui->AutoFtpChk, Option::AutoFtp},
                                                     {m_ui->AutoCorrectChk, Option::AutoCorrect},
                                                     {m_ui->AutoCloseChk, Option::AutoClose},
                                                     {m_ui->CopyClipChk, Option::CopyClip}};
    for (const auto& [box, option] : options) {
        connect(box, &QCheckBox::clicked, this,
                [this, option = option](bool checked) { SetOption(option, checked); });
    }
}

} // namespace kestrane
