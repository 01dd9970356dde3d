/*
 * Implements the remote site browser dialog. After its first show it finds the account's top
 * folder and moves the connection to the destination, then builds the folder tree from the site
 * cache file or from a full read job, selects the destination and lists its files through the FTP
 * control. Network work runs as jobs whose finished signals start the next step, while m_busy, the
 * wait cursor and ShowStatus mark each stretch of work and enable or disable the commands. Buttons
 * are found by their numbered object names, and menu items, keys and double clicks go through
 * PressIfEnabled, so a command runs only when its button is enabled. Selecting a folder by click,
 * Enter, right click or a selection that rests for kSettleMs calls ShowFolder, which makes that
 * folder the destination label and lists it.
 */
#include "site/ListeDossier.h"

#include "remote/FtpControl.h"
#include "remote/InternetSession.h"
#include "settings/WindowPlacement.h"
#include "settings/WindowPlacementUi.h"
#include "site/FileListModel.h"
#include "site/SiteReader.h"
#include "site/SiteTreeModel.h"
#include "sync/SyncFrm.h"
#include "text/PathHelpers.h"
#include "timezone/TimeZone.h"
#include "ui/AccessibleNames.h"
#include "ui/Icons.h"
#include "ui/MessageBox.h"
#include "ui/WindowLife.h"
#include "ui_ListeDossier.h"

#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace kestrane {

namespace {

// Settings section under which the window's place and size are saved in done and restored at the
// end of the constructor.
const QString kPlacementSection = QStringLiteral("Prm_SiteFtp");
// These sizes are in twips and are turned into pixels by dividing by kTwipsPerPixel where they are
// used.
constexpr int kMinimumWidthTwips = 11200;
constexpr int kMinimumHeightTwips = 3200;
constexpr int kTreeWidthTwips = 5055;
// Designed widths of the name, size and date columns, indexed like FileListModel::Column; the size
// column may grow in ListFinished but never shrinks below its entry here.
constexpr int kColumnTwips[] = {3080, 1100, 1760};

// The commands that need a listed folder.
constexpr int kFolderCommands[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Title of the message boxes raised while the folder tree is read.
const QString kReadTitle = QStringLiteral("Parcourir le Site Internet");
// How long the selection must rest on a folder before it is listed.
constexpr int kSettleMs = 250;

} // namespace

// Builds and wires the widgets, leaving every command disabled except "&Annuler"; nothing is read
// from the server here, because Open runs only once the window is first shown.
ListeDossier::ListeDossier(InternetSession& internet, FtpControl& control, BrowserContext context,
                           QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<::Ui::ListeDossier>()), m_internet(internet),
      m_control(control), m_context(std::move(context)) {
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setMinimumSize(kMinimumWidthTwips / kTwipsPerPixel, kMinimumHeightTwips / kTwipsPerPixel);
    m_base.subdomain = m_context.profile.subdomain;
    // The cache path is fixed once from the profile; FillTree reads it and it is handed to the
    // full read job.
    m_cachePath = SiteCachePath(m_context.profile);

    // Each button named "Bouton<n>" is filed under n, so "Bouton12" becomes m_buttons[12]; the
    // number after the six letters of "Bouton" is the command index used everywhere below.
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        const QString name = button->objectName();
        if (name.startsWith(QLatin1String("Bouton")))
            m_buttons[name.mid(6).toInt()] = button;
    }
    // Pictures for the command buttons; buttons 0 and 1, which accept and reject, keep what the
    // form gave them.
    const std::pair<int, Picture> pictures[] = {
        {2, Picture::AddFolder},         {3, Picture::DeleteFolder},     {4, Picture::RenameFolder},
        {16, Picture::MoveFolder},       {5, Picture::FolderStatistics}, {6, Picture::DeleteFiles},
        {7, Picture::RenameFile},        {15, Picture::MoveFiles},       {9, Picture::DownloadFile},
        {10, Picture::PublicDownload},   {11, Picture::ViewFile},        {12, Picture::EditFile},
        {8, Picture::CopyFileAddresses}, {13, Picture::DefineSubdomain}, {14, Picture::IndexPage}};
    for (const auto& [index, picture] : pictures)
        m_buttons[index]->setIcon(ProgramIcon(picture));

    m_treeModel = new SiteTreeModel(this);
    m_ui->TV->setModel(m_treeModel);
    ShowWholeNames(m_ui->TV);
    // Mouse presses arrive at the viewport, so the right-click filter goes there, while key
    // presses reach the view itself.
    m_ui->TV->viewport()->installEventFilter(this);
    m_ui->TV->installEventFilter(this);
    m_fileModel = new FileListModel(this);
    m_ui->ListFich->setModel(m_fileModel);
    // Enter and Delete on the file list are caught by eventFilter.
    m_ui->ListFich->installEventFilter(this);
    QHeaderView* header = m_ui->ListFich->header();
    for (int column = 0; column < 3; ++column)
        header->resizeSection(column, kColumnTwips[column] / kTwipsPerPixel);
    header->setSectionsClickable(true);
    // No sort indicator until a header click in SortFiles; FillFileList hides it again for each
    // new listing.
    header->setSortIndicatorShown(false);
    // The tree gets its designed width and the list a token one; the stretch factor gives the list
    // any later growth of the window.
    m_ui->Split->setSizes({kTreeWidthTwips / kTwipsPerPixel, 1});
    m_ui->Split->setStretchFactor(1, 1);

    m_statusText = new QLabel(this);
    m_statusText->setObjectName(QStringLiteral("StatPanel1"));
    // A permanent right-hand panel shows the time zone's daylight name, while the stretching left
    // panel carries the status prompt.
    m_zoneText = new QLabel(CTimeZone().NameDaylight(), this);
    m_zoneText->setObjectName(QStringLiteral("StatPanel2"));
    m_ui->StatBar->addWidget(m_statusText, 1);
    m_ui->StatBar->addPermanentWidget(m_zoneText);
    m_ui->DossierLbl->clear();

    // Hidden until a read leaves no tree, the destination is missing from the cache, or a folder
    // cannot be listed; a click starts a full read with the window marked busy.
    m_rereadButton = new QPushButton(QStringLiteral("&Relecture complète"), this);
    m_rereadButton->setObjectName(QStringLiteral("RelireBtn"));
    m_rereadButton->hide();
    m_ui->StatBar->addPermanentWidget(m_rereadButton);
    connect(m_rereadButton, &QPushButton::clicked, this, [this] {
        m_rereadButton->hide();
        m_busy = true;
        setCursor(Qt::WaitCursor);
        ShowStatus(QStringLiteral("Lecture des dossiers ..."));
        StartFullRead();
    });
    // Arrowing through the tree lists only the folder the selection rests on.
    m_settle.setSingleShot(true);
    // Each change of current index restarts this single shot, so it fires only once the selection
    // has rested kSettleMs without moving.
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        // Skipped while busy, with no current node, or when the folder is already the destination
        // label's folder.
        if (!m_busy && SelectedNode() >= 0 && SelectedPath() != m_dossier)
            ShowFolder();
    });
    connect(m_ui->TV->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { m_settle.start(); });
    NameButtonsForScreenReaders(this);

    // ConnectCommands must come before EnableBrowserCommands, which finds the menu items by the
    // "button" property set there.
    ConnectCommands();
    // Everything starts disabled; ShowStatus enables the commands once the tree is shown and
    // nothing is pending.
    for (QAbstractButton* button : std::as_const(m_buttons))
        button->setEnabled(false);
    m_buttons[1]->setEnabled(true); // "&Annuler" always leaves
    EnableBrowserCommands(false);
    RestoreWindowPlacement(kPlacementSection, this);
}

ListeDossier::~ListeDossier() = default;

// Connects each button, menu item, filter option and view signal to its command; menu items and
// keys go through PressIfEnabled so they follow the enabled state of the matching button.
void ListeDossier::ConnectCommands() {
    connect(m_buttons[0], &QAbstractButton::clicked, this, [this] {
        // The folder the selection rests on, even when its files are not listed yet.
        m_settle.stop();
        // With no current node, as when the destination lies outside the memorised tree, the
        // label's folder is returned unchanged.
        if (SelectedNode() >= 0)
            m_dossier = SelectedPath();
        // The folder relative to the base: the label without as many characters as the base has.
        m_result = m_dossier.mid(m_base.BasePath().size());
        // Example: with a base path "/h/sub" and the label "/h/sub/img", Result is "/img", and the
        // base itself gives an empty Result; Tag "1" tells the caller OK was pressed.
        m_tag = QStringLiteral("1");
        accept();
    });
    connect(m_buttons[1], &QAbstractButton::clicked, this, &QDialog::reject);
    // The context menu item that closes the window rejects, as "&Annuler" does.
    connect(m_ui->Context3, &QAction::triggered, this, &QDialog::reject);
    connect(m_buttons[2], &QAbstractButton::clicked, this, &ListeDossier::AddFolder);
    connect(m_buttons[3], &QAbstractButton::clicked, this, &ListeDossier::DeleteFolder);
    connect(m_buttons[4], &QAbstractButton::clicked, this, &ListeDossier::RenameFolder);
    connect(m_buttons[16], &QAbstractButton::clicked, this, &ListeDossier::MoveFolder);
    // These indexes match the icons set in the constructor, so index n carries both its picture
    // and its command.
    const std::pair<int, void (ListeDossier::*)()> fileCommands[] = {
        {5, &ListeDossier::ShowStatistics},   {6, &ListeDossier::DeleteFiles},
        {7, &ListeDossier::RenameFile},       {8, &ListeDossier::CopyPublicAddresses},
        {9, &ListeDossier::DownloadFile},     {10, &ListeDossier::PublicDownload},
        {11, &ListeDossier::ViewFile},        {12, &ListeDossier::EditFile},
        {13, &ListeDossier::DefineSubdomain}, {14, &ListeDossier::MakeIndexPage},
        {15, &ListeDossier::MoveFiles}};
    for (const auto& [button, command] : fileCommands)
        connect(m_buttons[button], &QAbstractButton::clicked, this, command);
    // Each menu item does what its button does.
    const std::pair<QAction*, int> items[] = {
        {m_ui->Menu1_0, 2}, {m_ui->Menu1_1, 3},   {m_ui->Menu1_2, 4},  {m_ui->Menu1_3, 16},
        {m_ui->Menu1_5, 5}, {m_ui->Menu1_6, 13},  {m_ui->Menu2_0, 9},  {m_ui->Menu2_1, 6},
        {m_ui->Menu2_2, 7}, {m_ui->Menu2_3, 15},  {m_ui->Menu2_5, 11}, {m_ui->Menu2_6, 12},
        {m_ui->Menu2_8, 8}, {m_ui->Menu2_10, 14}, {m_ui->Menu2_12, 10}};
    for (const auto& [action, button] : items) {
        // The "button" property ties the item to its button; EnableBrowserCommands reads it to
        // mirror that button's enabled state.
        action->setProperty("button", button);
        // The index is copied into the lambda, so each item keeps its own button after the loop
        // ends.
        connect(action, &QAction::triggered, this,
                [this, button = button] { PressIfEnabled(button); });
        // Added to the dialog so its shortcut works anywhere in the window and so actions() in
        // EnableBrowserCommands finds it.
        addAction(action);
    }
    // The folder shown, kept in step with a local one.
    connect(m_ui->Menu1_7, &QAction::triggered, this, [this] {
        // The synchronisation window gets the profile and the label's folder, which need not be
        // the listed one.
        if (!m_busy)
            OpenWindow(new SyncFrm({m_context.profile, m_dossier}, this), this);
    });
    addAction(m_ui->Menu1_7);
    // The radio buttons "SelOpt0" up to kFilterCount - 1 choose filter i.
    for (int i = 0; i < kFilterCount; ++i) {
        auto* option = findChild<QRadioButton*>(QStringLiteral("SelOpt%1").arg(i));
        connect(option, &QRadioButton::clicked, this, [this, i] { FilterClicked(i); });
    }
    connect(m_ui->TV, &QTreeView::clicked, this, [this] {
        m_settle.stop();
        // Compared with m_listedFolder rather than the label, so clicking a folder whose listing
        // has not finished starts it again.
        if (!m_busy && SelectedPath() != m_listedFolder)
            ShowFolder();
    });
    connect(m_ui->TV, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Context menus are refused while the tree is being read.
        if (!m_busy)
            m_ui->Context1->popup(m_ui->TV->viewport()->mapToGlobal(at));
    });
    connect(m_ui->ListFich, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (!m_busy)
            m_ui->Context2->popup(m_ui->ListFich->viewport()->mapToGlobal(at));
    });
    connect(m_ui->ListFich, &QAbstractItemView::doubleClicked, this, [this] {
        // A double click views only a single selected file, as Enter does in eventFilter.
        if (!m_busy && SelectedFileCount() == 1)
            PressIfEnabled(11);
    });
    connect(m_ui->ListFich->header(), &QHeaderView::sectionClicked, this, &ListeDossier::SortFiles);
    connect(m_ui->Menu2_14, &QAction::triggered, this, [this] {
        // The refresh item lists the label's folder again, but not during a read or a folder
        // change.
        if (!m_busy && !m_changing)
            FillFileList();
    });
    addAction(m_ui->Menu2_14);
}

// Every keyboard and menu route to a command passes here, so a disabled or absent button never
// runs; value() does not insert a missing index.
void ListeDossier::PressIfEnabled(int button) {
    if (m_buttons.value(button) && m_buttons[button]->isEnabled())
        m_buttons[button]->click();
}

void ListeDossier::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show opens the site; a later show after a hide does nothing.
    if (!m_activated) {
        m_activated = true;
        KeepInWorkArea(this); // a stored place may be off the screens of today
        // Once the window has painted itself.
        QTimer::singleShot(0, this, &ListeDossier::Open);
    }
}

void ListeDossier::keyPressEvent(QKeyEvent* event) {
    // Enter returns the destination only from the OK button itself: elsewhere (a filter, a
    // label) it is no answer.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && focusWidget() != m_buttons[0]) {
        // A button that ignores Enter (a filter, a tool button) does what a click does.
        auto* button = qobject_cast<QAbstractButton*>(focusWidget());
        if (button && button->isEnabled())
            button->click();
        // Accepted and not passed to QDialog, whose Enter handling would press the default button.
        event->accept();
        return;
    }
    // Enter on the OK button and every other key get the dialog's usual handling, including Escape
    // rejecting.
    QDialog::keyPressEvent(event);
}

// Accept and reject both end here: pending read and listing jobs are cancelled, and the guarded
// pointers are null for jobs already gone, so only live jobs are touched.
void ListeDossier::done(int result) {
    if (m_readJob)
        m_readJob->Cancel();
    if (m_listJob)
        m_listJob->Cancel();
    // The placement is saved on each close, whatever the result.
    SaveWindowPlacement(kPlacementSection, this);
    QDialog::done(result);
}

// Handles the right click on the tree and Enter and Delete on both views before the views or the
// dialog see them.
bool ListeDossier::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_ui->TV->viewport() && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        // The folder menu works on the folder under the pointer: it is selected and listed
        // first.
        const QModelIndex index =
            m_ui->TV->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (index.isValid() && !m_busy) {
            m_ui->TV->setCurrentIndex(index);
            // Listed again when the folder differs from the listed one or the label points
            // elsewhere, so the menu's commands work on the folder under the pointer.
            if (SelectedPath() != m_listedFolder || m_dossier != m_listedFolder)
                ShowFolder();
        }
        // The press is consumed even off a folder or while busy, so the view never moves its
        // selection on a right click by itself.
        return true;
    }
    const bool keyPress = event->type() == QEvent::KeyPress;
    // Key is 0 for events that are not key presses, which matches none of the keys tested below.
    const int key = keyPress ? static_cast<QKeyEvent*>(event)->key() : 0;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == m_ui->TV && keyPress) {
        if (enter) {
            // Enter opens the folder; only the OK button returns the destination.
            m_settle.stop();
            if (!m_busy && SelectedPath() != m_listedFolder)
                ShowFolder();
            m_ui->TV->setExpanded(m_ui->TV->currentIndex(), true);
            // Consumed, so the dialog's default OK button is not pressed.
            return true;
        }
        if (key == Qt::Key_Delete) {
            // Delete on the tree runs the delete-folder command, button 3, when it is enabled.
            PressIfEnabled(3);
            return true;
        }
    }
    if (watched == m_ui->ListFich && keyPress) {
        if (enter) {
            // Enter on a file opens it, as a double click does.
            if (!m_busy && SelectedFileCount() == 1)
                PressIfEnabled(11);
            return true;
        }
        if (key == Qt::Key_Delete) {
            // Delete on the list deletes the selected files through button 6.
            PressIfEnabled(6);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Runs once, after the first paint: finds the account's top folder, moves the connection to the
// destination, then records both and starts the tree read.
void ListeDossier::Open() {
    setWindowTitle(QStringLiteral("Choisissez un Dossier destination - ") + m_context.accountLabel);
    ShowStatus(QStringLiteral("Lecture des dossiers ..."));
    // The account's top folder is where "/" leads; then the destination, when it still exists.
    auto home = std::make_shared<QString>();
    const QString destination = m_context.destination;
    const QString subdomain = m_base.subdomain;
    // The task captures copies, not the window; home is shared so the folder found by the task can
    // be read when it finishes.
    RemoteTask* start = m_internet.LaunchTask(
        [home, destination, subdomain](RemoteSession& session, const RemoteSession::ProgressFn&) {
            if (session.ChangeFolder(QStringLiteral("/")).Ok())
                *home = session.CurrentFolder() == QLatin1String("/") ? QString()
                                                                      : session.CurrentFolder();
            if (!destination.isEmpty()) {
                // Example: home "/h", subdomain "sub" and destination "/img" give "/h/sub/img";
                // with home "/" and no subdomain it is just "/img".
                const QString base =
                    subdomain.isEmpty() ? *home : *home + QLatin1Char('/') + subdomain;
                // The result is not checked; m_dossier takes whichever folder the connection ends
                // in.
                session.ChangeFolder(base + destination);
            }
            return RemoteResult{};
        },
        this);
    connect(start, &RemoteJob::finished, this, [this, start, home] {
        start->deleteLater();
        m_base.homePath = StripTrailing(*home, QLatin1Char('/'));
        // The label shows the folder the connection actually reached, with any trailing slash
        // removed.
        m_dossier = StripTrailing(m_internet.CurrentFtpDir(), QLatin1Char('/'));
        ShowDossierLbl();
        FillTree();
    });
}

// Marks the window busy, then builds the tree from the cache file when quick browsing is on and
// the file loads; otherwise, after saying why, it falls back to a full read.
void ListeDossier::FillTree() {
    m_busy = true;
    setCursor(Qt::WaitCursor);
    ShowStatus(QStringLiteral("Lecture des dossiers ..."));
    if (!m_context.quickBrowse) {
        StartFullRead();
        return;
    }
    SiteTree tree;
    switch (ReadSiteCache(m_cachePath, m_base.RootKey(), m_base.subdomain, tree)) {
    case SiteCacheRead::Loaded:
        tree.Rebuild();
        TreeReady(std::move(tree));
        return;
    case SiteCacheRead::Missing:
        CenteredMessageBox(this, MissingSiteCacheMessage(m_base.subdomain), MsgStyle::kInformation,
                           kReadTitle);
        break;
    case SiteCacheRead::Unreadable:
        CenteredMessageBox(this,
                           QStringLiteral("Le fichier des dossiers mémorisés « %1 » ne peut être "
                                          "lu.\n\n-> Lecture complète du Site Internet.")
                               .arg(QDir::toNativeSeparators(m_cachePath)),
                           MsgStyle::kExclamation, kReadTitle);
        break;
    }
    // Reached after either message: a missing or unreadable cache always leads to a full read.
    StartFullRead();
}

// Starts the job that reads every folder of the site, with the tree emptied meanwhile; the count
// label follows the job as it counts folders.
void ListeDossier::StartFullRead() {
    // Recorded so TreeReady does not offer a full read again for a destination still missing.
    m_readAgain = true;
    m_treeModel->SetTree(SiteTree());
    // Kept in a guarded pointer so done can cancel it while it runs.
    m_readJob = m_internet.Launch(new SiteReadJob(m_base, m_cachePath), this);
    SiteReadJob* job = m_readJob;
    connect(job, &SiteReadJob::foldersCounted, this,
            [this](int folders) { m_ui->NbDirLbl->setText(FolderCountText(folders)); });
    // A job cancelled by the window closing ends silently.
    WhenJobEnds(job, this, [this](SiteReadJob& read, const RemoteResult& result) {
        // A failure shows the transcript; a successful read can still report a cache file error
        // and then its notes.
        if (!result.Ok()) {
            CenteredMessageBox(this,
                               QStringLiteral("La lecture des dossiers du site a échoué :\n\n") +
                                   result.message,
                               MsgStyle::kExclamation, kReadTitle, read.TranscriptText());
        } else if (!read.CacheError().isEmpty()) {
            CenteredMessageBox(this, read.CacheError(), MsgStyle::kExclamation, kReadTitle);
        }
        if (result.Ok() && !read.Notes().Text().isEmpty())
            CenteredMessageBox(this, read.Notes().Text(), MsgStyle::kInformation, kReadTitle);
        // A failed read yields an empty tree, which TreeReady turns into the offer to read again.
        TreeReady(result.Ok() ? read.TakeTree() : SiteTree());
    });
}

// Ends every tree read: shows the tree and clears busy, then either offers a reread, lists a
// destination missing from the cache, or selects and lists the destination.
void ListeDossier::TreeReady(SiteTree tree) {
    ShowTree(std::move(tree));
    m_busy = false;
    unsetCursor();
    m_ui->TV->setFocus();
    const SiteTree& shown = m_treeModel->Tree();
    if (shown.IsEmpty()) {
        // Nothing to show is no place to stay: say so, and offer to read the site again.
        ShowStatus(QString());
        EnableBrowserCommands(false);
        m_statusText->setText(QStringLiteral("Aucun dossier à afficher : cliquez sur « Relecture "
                                             "complète » pour lire les dossiers du site."));
        m_rereadButton->show();
        m_rereadButton->setFocus();
        return;
    }
    // Asked only for a tree from the cache; after a full read, a missing destination falls to the
    // first folder through SelectFolder.
    if (!m_dossier.isEmpty() && shown.Find(m_base.KeyOf(m_dossier)) < 0 && m_context.quickBrowse &&
        !m_readAgain) {
        // The destination is not among the memorised folders: it stays the destination (its
        // files are listed), and the full read is offered.
        m_ui->TV->setCurrentIndex({});
        ShowDossierLbl();
        FillFileList();
        m_rereadButton->show();
        // Yes starts the full read just as the button would.
        if (CenteredMessageBox(
                this,
                QStringLiteral("Le dossier de destination « %1 » n'est pas parmi les "
                               "dossiers mémorisés.\n\nVoulez-vous lire à nouveau "
                               "tous les dossiers du site ?")
                    .arg(m_dossier),
                MsgStyle::kYesNo | MsgStyle::kQuestion, kReadTitle) == MsgResult::kYes)
            m_rereadButton->click();
        return;
    }
    m_rereadButton->hide();
    // Falls back to the first node when the destination is not in the tree.
    SelectFolder(m_dossier);
    ShowFolder();
}

void ListeDossier::ShowTree(SiteTree tree) {
    // Updates are held while the whole tree is expanded, so the view repaints once.
    m_ui->TV->setUpdatesEnabled(false);
    m_treeModel->SetTree(std::move(tree));
    m_ui->TV->expandAll();
    m_ui->TV->setUpdatesEnabled(true);
}

QString ListeDossier::DossierLbl() const {
    return m_dossier;
}

void ListeDossier::ShowDossierLbl() {
    m_ui->DossierLbl->setText(m_dossier);
    m_ui->DossierLbl->setToolTip(m_dossier);
}

bool ListeDossier::IsWorking() const {
    // A list job counts as work for as long as the guarded pointer still holds it.
    return m_busy || m_changing || m_listJob;
}

int ListeDossier::SelectedNode() const {
    return m_treeModel->NodeOf(m_ui->TV->currentIndex());
}

QString ListeDossier::SelectedPath() const {
    const int node = SelectedNode();
    // Returns empty for no current node; otherwise it turns the node's key back into a server path
    // through the base.
    return node < 0 ? QString() : m_base.PathOf(m_treeModel->Tree().Node(node).key);
}

void ListeDossier::SelectFolder(const QString& path) {
    const SiteTree& tree = m_treeModel->Tree();
    int node = tree.Find(m_base.KeyOf(path));
    // An unknown path selects the first node when there is one; an empty tree selects nothing.
    if (node < 0 && !tree.IsEmpty())
        node = 0;
    if (node < 0)
        return;
    const QModelIndex index = m_treeModel->IndexOf(node);
    m_ui->TV->setCurrentIndex(index);
    m_ui->TV->scrollTo(index);
    // Once laid out, with its scroll bars: the folder is not hidden under them.
    QTimer::singleShot(0, this, [this] { m_ui->TV->scrollTo(m_ui->TV->currentIndex()); });
}

void ListeDossier::ShowFolder() {
    // Ignored during a read, while the tree is not final.
    if (m_busy)
        return;
    // The selected folder becomes the destination label before its files are listed.
    m_dossier = SelectedPath();
    ShowDossierLbl();
    FillFileList();
}

// Starts listing the label's folder; any previous listing is left to finish and is then deleted,
// its result ignored.
void ListeDossier::FillFileList() {
    setCursor(Qt::WaitCursor);
    ShowStatus(QStringLiteral("Lecture des fichiers ..."));
    if (m_listJob) {
        // Left to finish, its result unread: stopping it would cost the connection, and the
        // next listing a new login.
        m_listJob->disconnect(this);
        // With the window's connections cut, the job deletes itself when it finishes; its own
        // context keeps this link alive whatever becomes of the window.
        connect(m_listJob, &RemoteJob::finished, m_listJob, &QObject::deleteLater);
    }
    // The list is emptied at once so old rows never show under the new folder's label.
    m_fileModel->SetRows({});
    m_ui->NbFichLbl->clear();
    m_ui->ListFich->header()->setSortIndicatorShown(false);
    const QString folder = m_dossier;
    // An empty label, the top of an ordinary account, is listed as "/"; the folder is captured so
    // the result stays tied to the folder asked for even if the label changes meanwhile.
    m_listJob = m_control.FolderContents(folder.isEmpty() ? QStringLiteral("/") : folder, this);
    ListJob* job = m_listJob;
    connect(job, &RemoteJob::finished, this, [this, job, folder] { ListFinished(job, folder); });
}

// Shows one listing's result: the filtered rows, the totals, the reselected row and any error.
void ListeDossier::ListFinished(ListJob* job, const QString& folder) {
    // Deleted later, so the job stays usable until the end of this call.
    job->deleteLater();
    m_listJob = nullptr;
    double total = 0;
    // A folder that cannot be listed shows as empty; a server that cannot be reached is told,
    // lest the empty list be taken for the folder's contents.
    m_contents = job->Result().Ok() ? job->Contents() : QList<FolderEntry>();
    // m_contents keeps every entry; FileRowsOf applies the filter and adds up the total.
    m_fileModel->SetRows(FileRowsOf(m_contents, m_filter, &total));
    // A cancelled job stays silent; when the server was reached, the error goes to the status bar
    // below instead of a box.
    if (!job->Result().Ok() && !job->ConnectedAfter() && !job->IsCancelled()) {
        CenteredMessageBox(this,
                           QStringLiteral("Les fichiers du dossier n'ont pu être lus :\n\n") +
                               job->Result().message,
                           MsgStyle::kExclamation, windowTitle(), job->TranscriptText());
    }
    m_ui->ListFich->clearSelection();
    // Sizes of several Go need more room than the designed column.
    QHeaderView* header = m_ui->ListFich->header();
    m_ui->ListFich->resizeColumnToContents(1);
    // Fits the size column to its text but never below the designed width: fitting may shrink it,
    // and the max restores the designed width.
    header->resizeSection(1, std::max(kColumnTwips[1] / kTwipsPerPixel, header->sectionSize(1)));
    m_ui->NbFichLbl->setText(FileTotalsText(m_fileModel->rowCount(), total));
    m_listedFolder = folder;
    // A row asked to be reselected is used only if the new listing has that many rows; the request
    // is cleared either way.
    if (m_reselectRow >= 0 && m_reselectRow < m_fileModel->rowCount()) {
        const QModelIndex index = m_fileModel->index(m_reselectRow, 0);
        m_ui->ListFich->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
        m_ui->ListFich->scrollTo(index);
    }
    m_reselectRow = -1;
    ShowStatus(QString());
    unsetCursor();
    // Only the last line of the server's trimmed reply is shown, so a two-line reply shows just
    // its second line.
    if (!job->Result().Ok() && job->ConnectedAfter() && !job->IsCancelled()) {
        // Refused, or gone from the server: not an empty folder.
        m_statusText->setText(
            QStringLiteral("Le dossier « %1 » n'a pas pu être lu (%2) : le "
                           "serveur le refuse ou ne l'a plus.")
                .arg(ShownFolder(folder), job->LastResponse().trimmed().section(u'\n', -1)));
        m_rereadButton->show();
    }
}

// A filter chosen while busy is stored and applied by the next listing.
void ListeDossier::FilterClicked(int filter) {
    if (filter == m_filter)
        return;
    m_filter = filter;
    if (!m_busy)
        FillFileList();
}

void ListeDossier::SortFiles(int column) {
    // The model flips its order first, so the indicator shows the order it has just used.
    m_fileModel->SortByHeader(column);
    QHeaderView* header = m_ui->ListFich->header();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, m_fileModel->Order());
}

// Any status text means work is under way and disables the commands; empty text restores the
// prompt, enables the commands when a tree is shown and nothing reads, and refreshes the folder
// count.
void ListeDossier::ShowStatus(const QString& text) {
    QString shown = text;
    if (!text.isEmpty()) {
        EnableBrowserCommands(false);
    } else {
        shown = QStringLiteral("Cliquez sur le dossier choisi et cliquez 'Ok'");
        EnableBrowserCommands(!m_treeModel->Tree().IsEmpty() && !m_busy);
        UpdateFolderCount();
    }
    m_statusText->setText(shown);
}

// Sets commands 2 to 16 together and OK by its own rule, then gives each menu item tagged with a
// button that button's state.
void ListeDossier::EnableBrowserCommands(bool on) {
    for (const int button : kFolderCommands)
        m_buttons[button]->setEnabled(on);
    // OK needs a folder, not its files: it waits only for the tree.
    m_buttons[0]->setEnabled(!m_busy && !m_treeModel->Tree().IsEmpty());
    for (QAction* action : actions()) {
        const QVariant button = action->property("button");
        if (button.isValid())
            action->setEnabled(m_buttons[button.toInt()]->isEnabled());
    }
}

void ListeDossier::UpdateFolderCount() {
    // One node is left out of the count and the result is clamped at 0, so a 5-node tree shows 4
    // and an empty one shows 0, not -1.
    m_ui->NbDirLbl->setText(FolderCountText(std::max(0, m_treeModel->Tree().Count() - 1)));
}

int ListeDossier::SelectedFileCount() const {
    // Counts whole selected rows, since double click and Enter act only when exactly one is
    // selected.
    return int(m_ui->ListFich->selectionModel()->selectedRows().size());
}

} // namespace kestrane
