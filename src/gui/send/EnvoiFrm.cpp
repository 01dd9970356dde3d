// The main window's controls and menus.
#include "send/EnvoiFrm.h"

#include "app/AppPaths.h"
#include "send/SendListModel.h"
#include "send/SendListView.h"
#include "settings/WindowPlacement.h"
#include "ui/Icons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrane {

namespace {

QToolButton* PictureButton(QWidget* parent, int index, const char* tip, const char* icon,
                           QStyle::StandardPixmap fallback) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("Bouton%1").arg(index));
    button->setToolTip(QString::fromUtf8(tip));
    button->setIcon(ThemeIcon(icon, fallback));
    button->setIconSize(QSize(20, 20));
    button->setFocusPolicy(Qt::TabFocus); // a click leaves the focus where it was
    return button;
}

QCheckBox* OptionBox(QWidget* parent, const char* name, const char* caption) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QLineEdit* ReadOnlyBox(QWidget* parent, int index) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QStringLiteral("Txt%1").arg(index));
    box->setReadOnly(true);
    return box;
}

QLabel* IndexedLabel(QWidget* parent, const char* prefix, int index, const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QLatin1String(prefix) + QString::number(index));
    return label;
}

} // namespace

EnvoiFrm::EnvoiFrm(const QString& commandLine, QWidget* parent)
    : QMainWindow(parent), m_commandLine(commandLine) {
    setObjectName(QStringLiteral("EnvoiFrm"));
    setWindowTitle(NormalCaption());
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    m_timer1.setObjectName(QStringLiteral("Timer1"));
    m_xFtp.setObjectName(QStringLiteral("xFtp"));
    m_timer1.setSingleShot(true);
    m_timer1.setInterval(2000);
    connect(&m_timer1, &QTimer::timeout, this, &EnvoiFrm::CompleteAdd);

    WatchSettingsWrites();
    BuildUi();
    BuildMenus();
    ConnectCommands();
    SetIdle(true);
    LoadOptions();
    UpdateTotals();
}

void EnvoiFrm::BuildUi() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    layout->addWidget(BuildProfileFrame());
    layout->addWidget(BuildConnectionFrame());
    layout->addWidget(BuildSendListFrame(), 1);
    layout->addWidget(BuildPreferencesFrame());
    layout->addWidget(BuildButtonRow());
    setCentralWidget(central);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatBar"));
    status->setSizeGripEnabled(false);
    setStatusBar(status);
}

QWidget* EnvoiFrm::BuildProfileFrame() {
    auto* frame = new QGroupBox(QStringLiteral("Profils de connexion"));
    frame->setObjectName(QStringLiteral("Cadre3"));
    m_profiles = new QComboBox(frame);
    m_profiles->setObjectName(QStringLiteral("ProfilCb"));
    auto* row = new QHBoxLayout(frame);
    row->addWidget(m_profiles, 1);
    m_buttons[13] = PictureButton(frame, 13, "Changer de profil de connexion - F3", "system-users",
                                  QStyle::SP_FileDialogListView);
    m_buttons[6] = PictureButton(frame, 6, "Ajouter un profil de connexion - F4", "list-add",
                                 QStyle::SP_FileDialogNewFolder);
    m_buttons[5] = PictureButton(frame, 5, "Supprimer le profil de connexion", "list-remove",
                                 QStyle::SP_TrashIcon);
    m_buttons[4] = PictureButton(frame, 4, "Renommer le profil de connexion", "edit-rename",
                                 QStyle::SP_FileDialogDetailedView);
    for (const int i : {13, 6, 5, 4})
        row->addWidget(m_buttons[i]);
    return frame;
}

QWidget* EnvoiFrm::BuildConnectionFrame() {
    m_connectionFrame = new QGroupBox(QStringLiteral("Paramètres de la connexion"));
    m_connectionFrame->setObjectName(QStringLiteral("Cadre1"));
    m_account = ReadOnlyBox(m_connectionFrame, 0);
    m_destination = ReadOnlyBox(m_connectionFrame, 1);
    auto* grid = new QGridLayout(m_connectionFrame);
    grid->addWidget(IndexedLabel(m_connectionFrame, "Lbl", 0, "Site destination :"), 0, 0);
    grid->addWidget(m_account, 0, 1);
    grid->addWidget(IndexedLabel(m_connectionFrame, "Lbl", 1, "Dossier destination :"), 1, 0);
    grid->addWidget(m_destination, 1, 1);

    m_buttons[1] = PictureButton(m_connectionFrame, 1, "Paramétrer la connexion FTP - F5",
                                 "preferences-system", QStyle::SP_FileDialogInfoView);
    m_buttons[2] = PictureButton(m_connectionFrame, 2, "Parcourir le site internet (Rapide) - F8",
                                 "folder-remote", QStyle::SP_DirLinkIcon);
    m_buttons[12] =
        PictureButton(m_connectionFrame, 12, "Parcourir le site internet (Relecture complète)",
                      "view-refresh", QStyle::SP_BrowserReload);
    m_buttons[14] = PictureButton(m_connectionFrame, 14, "Modifier le Dossier destination - F6",
                                  "folder-open", QStyle::SP_DirOpenIcon);
    auto* buttons = new QHBoxLayout;
    for (const int i : {1, 2, 12, 14})
        buttons->addWidget(m_buttons[i]);
    buttons->addStretch(1);
    grid->addLayout(buttons, 2, 0, 1, 2);
    return m_connectionFrame;
}

QWidget* EnvoiFrm::BuildSendListFrame() {
    auto* frame = new QGroupBox(QStringLiteral("Fichier(s) à envoyer"));
    frame->setObjectName(QStringLiteral("Cadre0"));
    m_model = new SendListModel(this);
    m_list = new SendListView(frame);
    m_list->setObjectName(QStringLiteral("ListFtp"));
    m_list->setModel(m_model);
    m_list->setMinimumHeight(90);
    m_list->header()->resizeSection(0, 3528 / kTwipsPerPixel);
    m_list->header()->resizeSection(1, 1764 / kTwipsPerPixel);
    m_list->header()->resizeSection(2, 5292 / kTwipsPerPixel);

    m_totals = new QLabel(frame);
    m_totals->setObjectName(QStringLiteral("PanListFtp"));
    m_totals->setFrameShape(QFrame::StyledPanel);
    m_totals->setFrameShadow(QFrame::Sunken);

    m_buttons[7] = PictureButton(frame, 7, "Sélectionner les fichiers à envoyer - F2",
                                 "document-open", QStyle::SP_DialogOpenButton);
    m_buttons[10] = PictureButton(frame, 10, "Effacer la liste des fichiers à envoyer",
                                  "edit-clear", QStyle::SP_DialogResetButton);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_totals, 1);
    bottom->addWidget(m_buttons[7]);
    bottom->addWidget(m_buttons[10]);

    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(m_list, 1);
    layout->addWidget(BuildProgressPanel());
    layout->addLayout(bottom);
    return frame;
}

// Progress captions and values, shown while a send runs; room is left above the first and the
// last line for the total and file progress bars.
QWidget* EnvoiFrm::BuildProgressPanel() {
    m_progressPanel = new QWidget;
    m_progressPanel->setObjectName(QStringLiteral("ProgressPanel"));
    auto* grid = new QGridLayout(m_progressPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    const char* captions[] = {
        "Envoyé (Total) :", "Temps restant :", "Débit :", "Envoyé (Fichier) :"};
    const int rows[] = {1, 2, 3, 5}; // rows 0 and 4 are the room of the bars
    for (int i = 0; i < 4; ++i) {
        m_titleLabels.append(IndexedLabel(m_progressPanel, "LblTitre", i, captions[i]));
        m_progressLabels.append(IndexedLabel(m_progressPanel, "ProgressLbl", i, ""));
        grid->addWidget(m_titleLabels[i], rows[i], 0);
        grid->addWidget(m_progressLabels[i], rows[i], 1);
    }
    grid->setRowMinimumHeight(0, 18);
    grid->setRowMinimumHeight(4, 18);
    grid->setColumnStretch(1, 1);
    return m_progressPanel;
}

QWidget* EnvoiFrm::BuildPreferencesFrame() {
    m_prefFrame = new QGroupBox(QStringLiteral("Préférences"));
    m_prefFrame->setObjectName(QStringLiteral("Cadre2"));
    m_avantPlanChk = OptionBox(m_prefFrame, "AvantPlanChk", "&Garde la fenêtre à l'avant plan");
    m_autoFtpChk = OptionBox(m_prefFrame, "AutoFtpChk",
                             "&Envoi automatique sans confirmation dès la sélection");
    m_autoFtpChk->setToolTip(
        QStringLiteral("A cocher, si vous n'avez qu'un seul profil de connexion"));
    m_autoCorrectChk = OptionBox(m_prefFrame, "AutoCorrectChk",
                                 "&Correction automatique des noms de fichiers lors du transfert");
    m_autoCloseChk = OptionBox(m_prefFrame, "AutoCloseChk", "&Fermer cette fenêtre après l'envoi");
    m_copyClipChk =
        OptionBox(m_prefFrame, "CopyClipChk",
                  "&Copier l'adresse des fichiers dans le presse-papiers après l'envoi");
    m_buttons[8] =
        PictureButton(m_prefFrame, 8, "Copier l'adresse des fichiers dans le presse-papiers",
                      "edit-copy", QStyle::SP_FileLinkIcon);
    auto* grid = new QGridLayout(m_prefFrame);
    grid->setVerticalSpacing(1);
    int row = 0;
    for (QCheckBox* box :
         {m_avantPlanChk, m_autoFtpChk, m_autoCorrectChk, m_autoCloseChk, m_copyClipChk})
        grid->addWidget(box, row++, 0);
    grid->addWidget(m_buttons[8], row - 1, 1, Qt::AlignRight);
    return m_prefFrame;
}

QWidget* EnvoiFrm::BuildButtonRow() {
    auto* rowWidget = new QWidget;
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    m_mainButton = new QPushButton(rowWidget);
    m_mainButton->setObjectName(QStringLiteral("Bouton0"));
    m_mainButton->setMinimumWidth(120);
    m_mainButton->setIconSize(QSize(20, 20));
    m_mainButton->setFocusPolicy(Qt::TabFocus);
    row->addWidget(m_mainButton);
    m_buttons[9] = PictureButton(rowWidget, 9, "Journal d'activité - F9", "document-properties",
                                 QStyle::SP_FileDialogContentsView);
    m_buttons[3] = PictureButton(rowWidget, 3, "A propos de Kestrane", "help-about",
                                 QStyle::SP_MessageBoxInformation);
    m_buttons[11] =
        PictureButton(rowWidget, 11, "", "view-list-details", QStyle::SP_TitleBarUnshadeButton);
    m_buttons[11]->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    row->addWidget(m_buttons[9]);
    row->addWidget(m_buttons[3]);
    row->addStretch(1);
    m_majImg = new QLabel(rowWidget);
    m_majImg->setObjectName(QStringLiteral("MajImg"));
    m_majImg->setPixmap(ThemeIcon("software-update-available", QStyle::SP_ArrowUp).pixmap(20, 20));
    m_majImg->setToolTip(QStringLiteral("Une mise à jour de Kestrane est disponible"));
    m_majImg->setVisible(false);
    row->addWidget(m_majImg);
    row->addWidget(m_buttons[11]);
    return rowWidget;
}

void EnvoiFrm::BuildMenus() {
    struct Item {
        const char* name;
        const char* caption;
        QKeySequence key;
    };
    const auto addMenu = [this](const char* name, const char* caption,
                                std::initializer_list<Item> items) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(caption));
        menu->setObjectName(QLatin1String(name));
        for (const Item& item : items) {
            if (QByteArrayView(item.caption) == "-") {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromUtf8(item.caption));
            action->setObjectName(QLatin1String(item.name));
            action->setShortcut(item.key);
            m_actions[QLatin1String(item.name)] = action;
        }
        m_menus.append(menu);
        return menu;
    };
    addMenu("FichMenu", "&Fichier",
            {{"MenuF0", "&Sélectionner les fichiers à envoyer", Qt::Key_F2},
             {"MenuF1", "-", {}},
             {"MenuF2", "&Quitter Kestrane", {}}});
    QMenu* listMenu = addMenu("ContextL", "&Liste",
                              {{"MenuL0", "&Effacer de la liste les fichiers sélectionnés", {}},
                               {"MenuL1", "&Effacer la liste des fichiers à envoyer", {}},
                               {"MenuL2", "-", {}},
                               {"MenuL3", "&Monter", {}},
                               {"MenuL4", "&Descendre", {}},
                               {"MenuL5", "En &Premier", {}},
                               {"MenuL6", "En &Dernier", {}}});
    connect(listMenu, &QMenu::aboutToShow, this, &EnvoiFrm::UpdateListMenu);
    for (const char* name : {"MenuL3", "MenuL4", "MenuL5", "MenuL6"})
        m_actions[QLatin1String(name)]->setEnabled(false);
    addMenu("ProfilMenu", "&Profil",
            {{"MenuP0", "&Changer de profil de connexion", Qt::Key_F3},
             {"MenuP1", "-", {}},
             {"MenuP2", "&Ajouter un profil de connexion", Qt::Key_F4},
             {"MenuP3", "-", {}},
             {"MenuP4", "&Supprimer le profil de connexion", {}},
             {"MenuP5", "&Renommer le profil de connexion", {}}});
    addMenu("ConMenu", "&Connexion",
            {{"MenuC0", "&Paramétrer la connexion FTP", Qt::Key_F5},
             {"MenuC1", "-", {}},
             {"MenuC2", "&Parcourir le site Internet (Rapide)", Qt::Key_F8},
             {"MenuC3", "&Parcourir le site Internet (Relecture complète)", {}},
             {"MenuC4", "-", {}},
             {"MenuC5", "&Modifier le dossier destination", Qt::Key_F6}});
    QMenu* helpMenu = addMenu("AideMenu", "&?",
                              {{"MenuA0", "&A Propos d'Kestrane", {}},
                               {"MenuA1", "-", {}},
                               {"MenuA2", "&Journal d'activité", Qt::Key_F9},
                               {"MenuA3", "-", {}},
                               {"MenuA4", "&Historiques des mises à jour", {}},
                               {"MenuA5", "&Tester la disponibilité d'une mise à jour", {}},
                               {"MenuA6", "&Mettre à jour Kestrane...", {}}});
    m_actions[QStringLiteral("MenuA6")]->setEnabled(false);
    connect(helpMenu, &QMenu::aboutToShow, this, [this] {
        m_actions[QStringLiteral("MenuA5")]->setEnabled(!m_majImg->isVisible());
        m_actions[QStringLiteral("MenuA6")]->setEnabled(m_majImg->isVisible());
    });
}

void EnvoiFrm::ConnectCommands() {
    const auto onClick = [this](int index, auto handler) {
        connect(m_buttons[index], &QToolButton::clicked, this, handler);
    };
    const auto onMenu = [this](const char* name, auto handler) {
        connect(m_actions[QLatin1String(name)], &QAction::triggered, this, handler);
    };
    const auto browse = [this](bool quick) {
        return [this, quick] {
            m_quickBrowse = quick;
        }; // the site browser opens here
    };
    const auto chooseDestination = [this] {
        if (m_buttons[14]->isEnabled()) {
            // the destination chooser opens here
        }
    };

    connect(m_mainButton, &QPushButton::clicked, this, &EnvoiFrm::MainButtonClicked);
    onClick(1, &EnvoiFrm::EditProfile);
    onClick(2, browse(true));
    onClick(3, [] {}); // about window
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
    onMenu("MenuF2", &EnvoiFrm::close);
    onMenu("MenuL0", [this] { RemoveItems(false); });
    onMenu("MenuL1", &EnvoiFrm::ConfirmClearList);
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
    onMenu("MenuC5", chooseDestination);
    onMenu("MenuA2", &EnvoiFrm::ShowJournal);

    connect(m_list, &SendListView::pathsDropped, this, &EnvoiFrm::AddDroppedPaths);
    connect(m_list, &SendListView::listMenuRequested, this, [this](const QPoint& at) {
        if (m_sendState != SendState::Sending)
            m_menus[1]->popup(at);
    });
    connect(m_profiles, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        if (!m_fillingProfiles && !name.isEmpty())
            SelectProfile(name);
    });
    const std::pair<QCheckBox*, const char*> options[] = {{m_avantPlanChk, "AvantPlan"},
                                                          {m_autoFtpChk, "AutoFtp"},
                                                          {m_autoCorrectChk, "AutoCorrect"},
                                                          {m_autoCloseChk, "AutoClose"},
                                                          {m_copyClipChk, "CopyClip"}};
    for (const auto& [box, key] : options) {
        connect(box, &QCheckBox::clicked, this,
                [this, key = key](bool checked) { SetOption(key, checked); });
    }
}

} // namespace kestrane
