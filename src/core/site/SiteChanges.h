#pragma once

#include "remote/RemoteJob.h"
#include "site/SiteCache.h"
#include "site/SiteTree.h"

#include <QList>
#include <QStringList>
#include <functional>

// The changes the site browser makes on the server: each is made, then recorded in the journal
// and, for folders, in the tree and the site cache file, as soon as the server said yes, even
// when the window that asked for it is closing: a command once sent gets its bookkeeping.
namespace kestrane {

// Where the changes are made and how they are recorded.
struct SiteContext {
    QString account; // the journal's account column
    SiteBase base;
    QString cachePath;
};

// The journal's words for the browser's changes.
namespace SiteAction {
inline constexpr char16_t kAddFolder[] = u"Ajouter un dossier";
inline constexpr char16_t kDeleteFolder[] = u"Effacer un dossier";
inline constexpr char16_t kRenameFolder[] = u"Renommer un dossier";
inline constexpr char16_t kMoveFolder[] = u"Déplacer un dossier";
inline constexpr char16_t kDeleteFile[] = u"Effacer un fichier";
inline constexpr char16_t kRenameFile[] = u"Renommer un fichier";
inline constexpr char16_t kMoveFile[] = u"Déplacer un fichier";
inline constexpr char16_t kEditFile[] = u"Modifier un fichier";
inline constexpr char16_t kPublishIndex[] = u"Publier une page d'index";
inline constexpr char16_t kReplaceFile[] = u"Remplacer un fichier";
inline constexpr char16_t kDownloadFile[] = u"Télécharger un fichier";
} // namespace SiteAction

// One journal line of a change, by its fields.
struct SiteChangeEntry {
    QString folder;
    QString action;
    QString object;
    QString detail;
};
void Journal(const SiteContext& context, const SiteChangeEntry& entry);

// What a change of several files did: how many succeeded, and each refusal with the server's
// reason.
struct ChangeRefusal {
    QString name;
    QString reason;
};
struct SiteChangeOutcome {
    int done = 0;
    QList<ChangeRefusal> refused;
    bool stopped = false; // a cancel stopped it before every file was tried
    QString cacheError;   // why the cache file could not be written
    // "1 fichier n'a pas pu être supprimé : protege.txt — 550 …", one line per refusal; empty
    // when nothing was refused. `participle` agrees with "fichier" ("supprimé", "déplacé").
    QString Summary(const QString& participle) const;
};

// "/" for the top folder (an empty path), the path otherwise: as the ends of a move are
// journalled ("/docs -> /").
QString ShownFolder(const QString& path);

// Folders made elsewhere (by an upload run), by their server paths: added to the site cache file
// when there is one. False with the reason in `error` when the file could not be updated.
bool AddFoldersToSiteCache(const QString& cachePath, const SiteBase& base, const QStringList& paths,
                           QString* error = nullptr);

// Folders. `tree` is the tree shown, updated and written to the cache file once the server
// said yes.
RemoteResult AddFolder(RemoteSession& session, const SiteContext& context, SiteTree& tree,
                       const QString& path, SiteChangeOutcome& outcome);
RemoteResult DeleteFolder(RemoteSession& session, const SiteContext& context, SiteTree& tree,
                          const QString& path, SiteChangeOutcome& outcome);
// A rename in its parent, or a move to another parent (the journal says which). Refused
// without a word to the server when a folder of the new name is in the tree: most servers would
// put the folder in its place, and its files with it.
RemoteResult RenameFolder(RemoteSession& session, const SiteContext& context, SiteTree& tree,
                          const QString& from, const QString& to, SiteChangeOutcome& outcome);

// Files of one folder. Each file stands on its own: a refusal does not stop the others.
SiteChangeOutcome DeleteFiles(RemoteSession& session, const SiteContext& context,
                              const QString& folder, const QStringList& names);
// Refused when a file of the new name is there: most servers would rename over it.
RemoteResult RenameFile(RemoteSession& session, const SiteContext& context, const QString& folder,
                        const QString& from, const QString& to);
// A file already at the destination under the same name is replaced only once the moved one is
// in place (the caller asked the user first).
SiteChangeOutcome
MoveFiles(RemoteSession& session, const SiteContext& context, const QString& folder,
          const QString& destination, const QStringList& names,
          const std::function<void(const QString& from, const QString& to)>& moving = {});

// A browser change as a job: the tree it starts from goes in, the updated one comes out.
class SiteChangeJob : public RemoteJob {
    Q_OBJECT
public:
    using Work = std::function<RemoteResult(RemoteSession&, SiteTree&, SiteChangeOutcome&)>;
    SiteChangeJob(SiteTree tree, Work work, QObject* parent = nullptr)
        : RemoteJob(parent), m_tree(std::move(tree)), m_work(std::move(work)) {}
    ~SiteChangeJob() override { Stop(); }

    // Once finished.
    SiteTree TakeTree() { return std::move(m_tree); }
    const SiteChangeOutcome& Outcome() const { return m_outcome; }

protected:
    RemoteResult Run(RemoteSession& session) override { return m_work(session, m_tree, m_outcome); }

private:
    SiteTree m_tree;
    Work m_work;
    SiteChangeOutcome m_outcome;
};

} // namespace kestrane
