// The site browser's folder commands: add, delete, rename and move a folder on the server,
// then keep the tree, the cache file and the activity log in step.
#include "profiles/ProfileStore.h"
#include "remote/FtpControl.h"
#include "remote/RemoteNames.h"
#include "site/ChangeDossierFrm.h"
#include "site/ListeDossier.h"
#include "site/SiteTreeModel.h"
#include "text/Formatting.h"
#include "text/PathHelpers.h"
#include "ui/MessageBox.h"
#include "ui/NewDossierFrm.h"
#include "ui_ListeDossier.h"

namespace kestrane {

namespace {

// Creates, deletes, renames and moves folders on the server for the site browser, then brings the
// window back in step. Each command checks the selected node or the typed name, then calls
// RunFolderChange. RunFolderChange wraps RunChange: it shows a refusal with the server's message,
// or else displays the tree taken back from the job, reports a cache error, and runs the command's
// own completion. That completion selects the right folder and, through DestinationFolderDeleted
// or DestinationFolderChanged, keeps the send destination pointing at a folder that still exists.
// Moving a folder is carried out as a rename into another parent.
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

// Returns true when the name may be sent. On false the refusal box has already been shown, so
// callers only clear the status.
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

// Built fresh for each command from the current account label, base and cache path, and captured
// by value into the job's work.
SiteContext ListeDossier::ChangeContext() const {
    return {m_context.accountLabel, m_base, m_cachePath};
}

void ListeDossier::RunChange(SiteChangeJob::Work work,
                             std::function<void(SiteChangeJob&, const RemoteResult&)> done) {
    // m_changing stays true and the wait cursor shows from launch until the finished signal
    // arrives.
    m_changing = true;
    setCursor(Qt::WaitCursor);
    // The job is given the browser's current tree along with the work to run.
    auto* job = new SiteChangeJob(m_treeModel->Tree(), std::move(work));
    m_control.Launch(job, this);
    connect(job, &RemoteJob::finished, this,
            [this, job, done = std::move(done)](const RemoteResult& result) {
                // The job emitted this signal, so it is deleted later, from the event loop, not
                // inside its own signal.
                job->deleteLater();
                m_changing = false;
                unsetCursor();
                // The flag and cursor are reset before this test, so a cancelled job also clears
                // them. Only its done callback is skipped.
                if (job->IsCancelled())
                    return; // the window is closing: the job recorded what the server did
                done(*job, result);
            });
}

void ListeDossier::RunFolderChange(SiteChangeJob::Work work, const QString& refusal,
                                   const QString& title, std::function<void()> done) {
    RunChange(std::move(work), [this, refusal, title, done = std::move(done)](
                                   SiteChangeJob& job, const RemoteResult& result) {
        // On refusal the tree is left as it was; the message adds the server's text and the box
        // carries the transcript.
        if (!result.Ok()) {
            CenteredMessageBox(this, refusal + QStringLiteral("\n\n") + result.message,
                               MsgStyle::kInformation, title, job.TranscriptText());
            ShowStatus(QString());
            m_ui->TV->setFocus();
            return;
        }
        // The tree the job changed replaces the one on display before done runs, so done can
        // select nodes of the new tree.
        ShowTree(job.TakeTree());
        // A non-empty cacheError is reported but does not stop the command's own completion.
        if (!job.Outcome().cacheError.isEmpty())
            CenteredMessageBox(this, job.Outcome().cacheError, MsgStyle::kExclamation,
                               windowTitle());
        done();
        m_ui->TV->setFocus();
    });
}

void ListeDossier::FolderRenamed(const QString& from, const QString& to) {
    // The new path is selected first, then the send destination follows the rename.
    SelectFolder(to);
    DestinationFolderChanged(from, to);
}

void ListeDossier::DestinationFolderDeleted(const QString& path) {
    // The destination goes up to the deleted folder's parent: a send there would fail.
    const QString base = m_base.BasePath();
    if (m_context.destination.isEmpty() || !SiteTree::IsWithin(base + m_context.destination, path))
        return;
    // With base "/www", a destination "/blog/photos" and "/www/blog/photos" deleted, the parent
    // "/www/blog" loses the base and the destination becomes "/blog".
    const QString parent = Parent(path).mid(base.size());
    m_context.destination = parent;
    StoreDestination(m_context.profile, parent);
    if (m_context.profileChanged)
        m_context.profileChanged(m_context.profile);
}

void ListeDossier::DestinationFolderChanged(const QString& from, const QString& to) {
    const QString base = m_base.BasePath();
    const QString destination = base + m_context.destination;
    if (m_context.destination.isEmpty() || !SiteTree::IsWithin(destination, from))
        return;
    // With base "/www", a destination "/blog/photos/big", from "/www/blog" and to "/www/news": the
    // tail after from is "/photos/big", the new full path is "/www/news/photos/big", and without
    // the base this is "/news/photos/big".
    const QString moved = (to + destination.mid(from.size())).mid(base.size());
    m_context.destination = moved;
    StoreDestination(m_context.profile, moved);
    if (m_context.profileChanged)
        m_context.profileChanged(m_context.profile);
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
    // The new folder goes inside the folder currently shown.
    const QString path = m_dossier + QLatin1Char('/') + name;
    RunFolderChange(
        [context = ChangeContext(), path](RemoteSession& session, SiteTree& tree,
                                          SiteChangeOutcome& outcome) {
            return kestrane::AddFolder(session, context, tree, path, outcome);
        },
        kCannotCreate, kAddTitle,
        [this, path] {
            // Runs after the new tree is on display, so the new path can be selected there.
            SelectFolder(path);
            ShowFolder();
        });
}

// Returns true for any node above 0. Node 0, the top folder, or a lower value gets the message and
// false.
bool ListeDossier::NotTheTopFolder(int node, const QString& title) {
    if (node > 0)
        return true;
    // The site's own top folder is where everything else is: it stays where and what it is.
    CenteredMessageBox(this,
                       QStringLiteral("Le dossier de départ du site ne peut être ni supprimé, ni "
                                      "renommé, ni déplacé."),
                       MsgStyle::kInformation, title);
    return false;
}

void ListeDossier::DeleteFolder() {
    const int node = SelectedNode();
    if (!NotTheTopFolder(node, kDeleteTitle))
        return;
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
    // The node above the deleted one gets the selection. Node is at least 1 here, so next is at
    // least 0.
    const int next = std::max(0, node - 1);
    RunFolderChange(
        [context = ChangeContext(), path](RemoteSession& session, SiteTree& tree,
                                          SiteChangeOutcome& outcome) {
            return kestrane::DeleteFolder(session, context, tree, path, outcome);
        },
        kCannotDelete, kDeleteTitle,
        [this, path, next] {
            // Checked against the new tree's Count before being selected, since the new tree has
            // fewer nodes.
            if (next < m_treeModel->Tree().Count())
                m_ui->TV->setCurrentIndex(m_treeModel->IndexOf(next));
            DestinationFolderDeleted(path);
            ShowFolder();
        });
}

void ListeDossier::RenameFolder() {
    const int node = SelectedNode();
    if (!NotTheTopFolder(node, kRenameTitle))
        return;
    const QString oldPath = m_base.PathOf(m_treeModel->Tree().Node(node).key);
    ShowStatus(QStringLiteral(" "));
    const QString name =
        NewDossierFrm::AskName(this, kRenameTitle, QStringLiteral("Nom du dossier"),
                               m_treeModel->Tree().Node(node).Text().toString());
    // Built before the checks below, but only used once they pass.
    const QString newPath = Parent(oldPath) + QLatin1Char('/') + name;
    // The comparison is with the old path's last component, each side passed through TrimBlanks.
    if (name.isEmpty() || TrimBlanks(name) == TrimBlanks(Name(oldPath))) {
        ShowStatus(QString());
        return;
    }
    if (!AcceptableName(name, kCannotRename, kRenameTitle)) {
        ShowStatus(QString());
        return;
    }
    ShowStatus(QStringLiteral("Modification du nom du dossier ..."));
    RunFolderChange(
        [context = ChangeContext(), oldPath, newPath](RemoteSession& session, SiteTree& tree,
                                                      SiteChangeOutcome& outcome) {
            return kestrane::RenameFolder(session, context, tree, oldPath, newPath, outcome);
        },
        kCannotRename, kRenameTitle,
        [this, oldPath, newPath] {
            FolderRenamed(oldPath, newPath);
            ShowFolder();
        });
}

void ListeDossier::MoveFolder() {
    const int node = SelectedNode();
    if (!NotTheTopFolder(node, kMoveTitle))
        return;
    const QString key = m_treeModel->Tree().Node(node).key;
    const QString folder = m_base.PathOf(key);
    const QString sourceParent = Parent(folder);
    const QString name = Name(key);

    ChangeDossierFrm chooser(m_context.profile, m_context.accountLabel, this);
    chooser.SetTree(m_treeModel->Tree(), m_base);
    chooser.SetSelection(sourceParent);
    chooser.SetEmphasisKey(key);
    chooser.exec();
    if (chooser.Tag() != QLatin1String("1")) {
        ShowStatus(QString());
        return;
    }
    const QString destination = m_base.BasePath() + chooser.Selection();
    // The folder's own parent, or the folder itself, as a destination means nothing would move.
    if (destination == sourceParent || destination == folder) {
        ShowStatus(QString()); // where it already is: nothing to do
        return;
    }
    // The source path is rebuilt from the parent and the last component of the node's key.
    const QString from = sourceParent + QLatin1Char('/') + name;
    const QString to = destination + QLatin1Char('/') + name;
    ShowStatus(QStringLiteral("Déplacement du dossier ..."));
    RunFolderChange(
        [context = ChangeContext(), from, to](RemoteSession& session, SiteTree& tree,
                                              SiteChangeOutcome& outcome) {
            // A move is a rename whose new path lies under another parent, so the same server call
            // and the same refusal text serve both.
            return kestrane::RenameFolder(session, context, tree, from, to, outcome);
        },
        kCannotRename, kMoveTitle,
        [this, from, to] {
            FolderRenamed(from, to);
            ShowFolder();
        });
}

} // namespace kestrane
