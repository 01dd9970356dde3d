// The site browser's folder commands: add, delete, rename and move a folder on the server,
// then keep the tree, the cache file and the activity log in step.
#include "ftp/FtpControl.h"
#include "ftp/RemoteNames.h"
#include "journal/ActivityLog.h"
#include "profiles/ProfileStore.h"
#include "site/ChangeDossierFrm.h"
#include "site/ListeDossier.h"
#include "site/SiteTreeModel.h"
#include "text/PathHelpers.h"
#include "ui/MessageBox.h"
#include "ui/NewDossierFrm.h"
#include "ui_ListeDossier.h"

namespace kestrane {

namespace {

const QString kAddTitle = QStringLiteral("Ajouter un dossier");
const QString kDeleteTitle = QStringLiteral("Suppression du dossier");
const QString kRenameTitle = QStringLiteral("Renommer le dossier");
const QString kMoveTitle = QStringLiteral("Déplacer le dossier");
const QString kCannotCreate = QStringLiteral(
    "Impossible de créer ce dossier, il doit déjà exister ou le nom est incorrect !");
const QString kCannotDelete =
    QStringLiteral("Impossible de supprimer ce dossier, il doit contenir des fichiers !");
const QString kCannotRename = QStringLiteral(
    "Impossible de renommer ce dossier, il doit déjà exister ou le nom est incorrect !");

QString Parent(const QString& path) {
    return ParentPath(path, QLatin1Char('/'));
}

QString Name(const QString& path) {
    return LastComponent(path, QLatin1Char('/'));
}

} // namespace

bool ListeDossier::AcceptableName(const QString& name, const QString& refusal,
                                  const QString& title) {
    // A pasted separator would reach another folder than the one named; "." and ".." are not
    // names; a line break would end the command.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QLatin1String(".") || name == QLatin1String("..") || !IsCommandSafe(name)) {
        CenteredMessageBox(this, refusal, MsgStyle::kInformation, title);
        return false;
    }
    return true;
}

void ListeDossier::RunFolderChange(FtpJob* job, const QString& refusal, const QString& title,
                                   std::function<void()> done) {
    m_changing = true;
    connect(job, &FtpJob::finished, this,
            [this, job, refusal, title, done = std::move(done)](const FtpResult& result) {
                job->deleteLater();
                m_changing = false;
                if (job->IsCancelled())
                    return; // the window is closing
                if (!result.Ok()) {
                    CenteredMessageBox(this, refusal, MsgStyle::kInformation, title);
                    ShowStatus(QString());
                    return;
                }
                done();
            });
}

void ListeDossier::FolderRenamed(const QString& from, const QString& to) {
    SiteTree tree = m_treeModel->Tree();
    tree.Rekey(m_base.KeyOf(from), m_base.KeyOf(to));
    ShowTree(std::move(tree));
    SelectFolder(to);
    DestinationFolderChanged(from, to);
}

void ListeDossier::DestinationFolderChanged(const QString& from, const QString& to) {
    const QString base = m_base.BasePath();
    const QString destination = base + m_context.destination;
    if (m_context.destination.isEmpty() || !SiteTree::IsWithin(destination, from))
        return;
    const QString moved = (to + destination.mid(from.size())).mid(base.size());
    m_context.destination = moved;
    StoreDestination(m_context.profile, moved);
    if (m_context.profileChanged)
        m_context.profileChanged(m_context.profile);
}

void ListeDossier::SaveTree() {
    QString error;
    if (!WriteSiteCache(m_cachePath, m_base.RootKey(), m_base.subdomain, m_treeModel->Tree(),
                        &error) &&
        !error.isEmpty())
        CenteredMessageBox(this, error, MsgStyle::kExclamation, windowTitle());
}

void ListeDossier::AddFolder() {
    ShowStatus(QStringLiteral(" "));
    const QString name =
        NewDossierFrm::AskName(this, kAddTitle, QStringLiteral("Nom du dossier"), QString());
    if (name.isEmpty() || !AcceptableName(name, kCannotCreate, kAddTitle)) {
        ShowStatus(QString());
        return;
    }
    ShowStatus(QStringLiteral("Ajout du dossier ..."));
    const QString parent = m_dossier;
    const QString path = parent + QLatin1Char('/') + name;
    RunFolderChange(m_control.CreateFolder(path, this), kCannotCreate, kAddTitle,
                    [this, parent, path] {
                        LogAction(m_context.accountLabel, parent, kAddTitle, Name(path), QString());
                        SiteTree tree = m_treeModel->Tree();
                        tree.AddFlat(m_base.KeyOf(path));
                        tree.Rebuild();
                        ShowTree(std::move(tree));
                        SaveTree();
                        SelectFolder(path);
                        ShowFolder();
                    });
}

void ListeDossier::DeleteFolder() {
    const int node = SelectedNode();
    if (node <= 0)
        return; // the top folder stays
    ShowStatus(QStringLiteral(" "));
    const QString path = m_base.PathOf(m_treeModel->Tree().Node(node).key);
    if (CenteredMessageBox(this,
                           QStringLiteral("Voulez-vous supprimer le dossier '") + path +
                               QStringLiteral("' du site internet ?"),
                           MsgStyle::kOkCancel | MsgStyle::kQuestion,
                           kDeleteTitle) != MsgResult::kOk) {
        ShowStatus(QString());
        return;
    }
    ShowStatus(QStringLiteral("Suppression du dossier ..."));
    RunFolderChange(m_control.RemoveFolder(path, this), kCannotDelete, kDeleteTitle, [this, path] {
        LogAction(m_context.accountLabel, Parent(path), QStringLiteral("Effacer un dossier"),
                  Name(path), QString());
        SiteTree tree = m_treeModel->Tree();
        const int gone = tree.Find(m_base.KeyOf(path));
        const int next = std::max(0, gone - 1);
        tree.RemoveSubtree(gone);
        ShowTree(std::move(tree));
        if (next < m_treeModel->Tree().Count())
            m_ui->TV->setCurrentIndex(m_treeModel->IndexOf(next));
        SaveTree();
        ShowFolder();
    });
}

void ListeDossier::RenameFolder() {
    const int node = SelectedNode();
    if (node <= 0)
        return;
    const QString oldPath = m_base.PathOf(m_treeModel->Tree().Node(node).key);
    ShowStatus(QStringLiteral(" "));
    const QString name =
        NewDossierFrm::AskName(this, kRenameTitle, QStringLiteral("Nom du dossier"),
                               m_treeModel->Tree().Node(node).Text().toString());
    const QString newPath = Parent(oldPath) + QLatin1Char('/') + name;
    if (name.isEmpty() || newPath == oldPath) {
        ShowStatus(QString());
        return;
    }
    if (!AcceptableName(name, kCannotRename, kRenameTitle)) {
        ShowStatus(QString());
        return;
    }
    if (m_treeModel->Tree().Find(m_base.KeyOf(newPath)) >= 0) {
        // Most servers would put the folder in place of the other one, and its files with it.
        CenteredMessageBox(this, kCannotRename, MsgStyle::kInformation, kRenameTitle);
        ShowStatus(QString());
        return;
    }
    ShowStatus(QStringLiteral("Modification du nom du dossier ..."));
    RunFolderChange(m_control.Rename(oldPath, newPath, this), kCannotRename, kRenameTitle,
                    [this, oldPath, newPath] {
                        FolderRenamed(oldPath, newPath);
                        LogAction(m_context.accountLabel, Parent(oldPath),
                                  QStringLiteral("Renommer un dossier"),
                                  Name(oldPath) + QStringLiteral(" -> ") + Name(newPath),
                                  QString());
                        SaveTree();
                        ShowFolder();
                    });
}

void ListeDossier::MoveFolder() {
    const int node = SelectedNode();
    if (node <= 0)
        return;
    const QString key = m_treeModel->Tree().Node(node).key;
    const QString folder = m_base.PathOf(key);
    const QString sourceParent = Parent(folder);
    const QString name = Name(key);

    ChangeDossierFrm chooser(m_context.profile, m_context.accountLabel, this);
    chooser.SetSelection(sourceParent);
    chooser.SetEmphasisKey(key);
    chooser.exec();
    if (chooser.Tag() != QLatin1String("1")) {
        ShowStatus(QString());
        return;
    }
    const QString destination = m_base.BasePath() + chooser.Selection();
    if (destination == sourceParent || destination == folder) {
        ShowStatus(QString()); // where it already is: nothing to do
        return;
    }
    if (SiteTree::IsWithin(destination, folder)) {
        // Into one of its own subfolders: no server could do it.
        CenteredMessageBox(this, kCannotRename, MsgStyle::kInformation, kMoveTitle);
        ShowStatus(QString());
        return;
    }
    const QString from = sourceParent + QLatin1Char('/') + name;
    const QString to = destination + QLatin1Char('/') + name;
    if (m_treeModel->Tree().Find(m_base.KeyOf(to)) >= 0) {
        // A folder of that name is there already: it would be replaced.
        CenteredMessageBox(this, kCannotRename, MsgStyle::kInformation, kMoveTitle);
        ShowStatus(QString());
        return;
    }
    ShowStatus(QStringLiteral("Déplacement du dossier ..."));
    RunFolderChange(m_control.Rename(from, to, this), kCannotRename, kMoveTitle,
                    [this, from, to, name, sourceParent, destination] {
                        FolderRenamed(from, to);
                        LogAction(m_context.accountLabel, name,
                                  QStringLiteral("Déplacer un dossier"),
                                  sourceParent + QStringLiteral(" -> ") + destination, QString());
                        SaveTree();
                        ShowFolder();
                    });
}

} // namespace kestrane
