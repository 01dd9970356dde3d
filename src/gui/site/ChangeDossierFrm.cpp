/*
 * A dialog that picks one site folder from a tree. On first show it loads either the tree given
 * through SetTree or the one read from the profile's site cache file into a SiteTreeModel. It then
 * selects the starting folder and enables OK only when a folder is selected. As the selection
 * moves by click or key, the folder's path relative to the profile's base is shown shortened in
 * Pan. OK stores that path and sets the tag to "1"; a failed cache read shows a message and
 * rejects.
 */
#include "site/ChangeDossierFrm.h"

#include "settings/CompactPath.h"
#include "site/FileRows.h"
#include "site/SiteCache.h"
#include "site/SiteTreeModel.h"
#include "ui/Icons.h"
#include "ui/MessageBox.h"
#include "ui_ChangeDossierFrm.h"

#include <QDir>
#include <QKeyEvent>
#include <QTimer>

namespace kestrane {

namespace {

// The key prefix of cached folders for a profile without subdomain.
const QString kRootKey = QStringLiteral("/Site");

} // namespace

ChangeDossierFrm::ChangeDossierFrm(ConnectionProfile profile, const QString& accountLabel,
                                   QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<::Ui::ChangeDossierFrm>()),
      m_profile(std::move(profile)) {
    m_ui->setupUi(this);
    setFixedSize(size());
    m_ui->Cadre->setTitle(accountLabel);
    m_ui->Img->setPixmap(ProgramIcon(Picture::TopFolder).pixmap(32, 32));
    m_model = new SiteTreeModel(this);
    m_ui->TV->setModel(m_model);
    ShowWholeNames(m_ui->TV);
    m_ui->TV->installEventFilter(this);
    m_ui->Bouton0->setEnabled(false); // until there is a folder to choose
    connect(m_ui->TV, &QTreeView::clicked, this, &ChangeDossierFrm::ShowPath);
    connect(m_ui->Bouton0, &QPushButton::clicked, this, [this] {
        // The path is read when OK is clicked, from the current index.
        m_selection = RelativePath();
        m_tag = QStringLiteral("1");
        accept();
    });
    connect(m_ui->Bouton1, &QPushButton::clicked, this, &QDialog::reject);
}

ChangeDossierFrm::~ChangeDossierFrm() = default;

void ChangeDossierFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Loading happens on the first show only.
    if (!m_activated) {
        m_activated = true;
        // The zero-delay timer lets the show finish before the wait cursor and the loading start.
        QTimer::singleShot(0, this, &ChangeDossierFrm::Fill);
    }
}

bool ChangeDossierFrm::eventFilter(QObject* watched, QEvent* event) {
    // Key releases update the path because keyboard moves change the current index without
    // emitting clicked.
    if (watched == m_ui->TV && event->type() == QEvent::KeyRelease)
        ShowPath();
    return QDialog::eventFilter(watched, event);
}

void ChangeDossierFrm::SetTree(SiteTree tree, const SiteBase& base) {
    m_given = std::move(tree);
    m_base = base;
}

void ChangeDossierFrm::Fill() {
    setCursor(Qt::WaitCursor);
    SiteTree tree;
    const QString path = SiteCachePath(m_profile);
    // With a given tree the cache file is not read at all.
    const SiteCacheRead read =
        m_given ? SiteCacheRead::Loaded : ReadSiteCache(path, kRootKey, m_profile.subdomain, tree);
    if (m_given)
        tree = std::move(*m_given);
    if (read != SiteCacheRead::Loaded) {
        unsetCursor();
        const QString text =
            read == SiteCacheRead::Missing
                ? MissingSiteCacheMessage(m_profile.subdomain)
                : QStringLiteral("Le fichier des dossiers mémorisés « %1 » ne peut être lu.")
                      .arg(QDir::toNativeSeparators(path));
        CenteredMessageBox(this, text, MsgStyle::kInformation,
                           QStringLiteral("Parcourir le Site Internet"));
        reject(); // nothing to choose from: as a cancel
        return;
    }
    tree.Rebuild(m_emphasisKey);
    // Painting is paused while every node is expanded, then turned back on.
    m_ui->TV->setUpdatesEnabled(false);
    m_model->SetTree(std::move(tree));
    m_ui->TV->expandAll();
    m_ui->TV->setUpdatesEnabled(true);
    const SiteTree& shown = m_model->Tree();
    // The root is not counted: a tree of 5 nodes reports 4 folders, and an empty one 0, not -1.
    m_ui->NbDirLbl->setText(FolderCountText(std::max(0, shown.Count() - 1)));
    // Without a subdomain the selection is relative to "/Site": "/docs" is looked up as
    // "/Site/docs".
    const QString prefix = m_profile.subdomain.isEmpty() ? kRootKey : QString();
    int node = shown.Find(m_given ? m_base.KeyOf(m_selection) : prefix + m_selection);
    // A selection the tree lacks falls back to the first node.
    if (node < 0 && !shown.IsEmpty())
        node = 0;
    if (node >= 0) {
        m_ui->TV->setCurrentIndex(m_model->IndexOf(node));
        m_ui->TV->scrollTo(m_model->IndexOf(node));
        // Once laid out, with its scroll bars: the folder is not hidden under them.
        QTimer::singleShot(0, this, [this] { m_ui->TV->scrollTo(m_ui->TV->currentIndex()); });
    }
    // An empty tree (a subdomain the file does not hold) offers nothing to choose: "&OK   "
    // would empty the destination.
    m_ui->Bouton0->setEnabled(node >= 0);
    // Shows the selected folder's path, or empty when nothing is selected.
    ShowPath();
    unsetCursor();
}

QString ChangeDossierFrm::RelativePath() const {
    // With no current index the path is empty.
    const int node = m_model->NodeOf(m_ui->TV->currentIndex());
    if (node < 0)
        return QString();
    const QString& key = m_model->Tree().Node(node).key;
    if (m_given)
        return m_base.PathOf(key).mid(m_base.BasePath().size());
    const QString basePrefix =
        m_profile.subdomain.isEmpty() ? kRootKey : QLatin1Char('/') + m_profile.subdomain;
    return key.mid(basePrefix.size());
}

void ChangeDossierFrm::ShowPath() {
    // Remote, so the path is split at "/".
    FollowCompactPath(m_ui->Pan, RelativePath(), true);
}

} // namespace kestrane
