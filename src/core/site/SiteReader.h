#pragma once

#include "remote/RemoteJob.h"
#include "site/SiteCache.h"
#include "site/SiteTree.h"

#include <QStringList>
#include <functional>

namespace kestrane {

// The names of the subfolders of a listing, in the server's order: "." and "..", links and
// names the program cannot use (a "/", or a control character: a command would break on CR,
// LF or NUL, and no address may hold the others) left out and counted in `unusable`.
QStringList SubfolderNames(const RemoteEntries& entries, int* unusable = nullptr);

// How deep and how long a folder's path may be in a full read: far beyond any site, and a
// bound on what a server listing folders without end can make the read hold.
inline constexpr int kMaxSiteDepth = 100;
inline constexpr qsizetype kMaxFolderPathLength = 4096;

// What a full read left out, told to the user once it is done.
struct SiteReadNotes {
    int unusable = 0;   // folders whose names the program cannot use
    int tooDeep = 0;    // folders below the depth or path length read
    int unreadable = 0; // folders the server refused to list
    int maxDepth = kMaxSiteDepth;
    QString Text() const; // in French; empty when nothing was left out
};

struct SiteReadOptions {
    // How many logged-in sessions list a level's folders at once, the given one included.
    int sessions = 4;
    // Called after each listed folder, from whichever thread listed it, with the number of
    // folders found so far below the top.
    std::function<void(int folders)> counted;
    // Called with each folder's listing once read, from whichever thread read it.
    std::function<void(const RemoteEntries& entries)> listed;
    // Receives what the read left out.
    SiteReadNotes* notes = nullptr;
    // Levels below the top that are read.
    int maxDepth = kMaxSiteDepth;
};

// Reads the whole folder tree below the base path, level by level: the top folder, then the
// folders of each level in the order the server listed them (breadth first), each read once.
// `keys` receives the folders' keys in that reading order, the top first. A level's folders
// are listed over up to `sessions` sessions at once (the extra ones logged in with the same
// settings, kept for the whole read and dropped when the server refuses them), and each
// level's results are put together in listing order, so the outcome is exactly that of a
// one-by-one read. A folder the server refuses to list has no subfolder; a session lost for
// good, a cancel or a tree beyond `kMaxSiteFolders` fails the read.
RemoteResult ReadWholeSite(RemoteSession& session, const SiteBase& base,
                           const SiteReadOptions& options, QStringList& keys);

// The full read as a job on a connection: reads the tree, writes the cache file from it in
// reading order (not after a cancel or a failure: the file then stays as it was), and
// rebuilds it into the hierarchy the windows show.
class SiteReadJob : public RemoteJob {
    Q_OBJECT
public:
    SiteReadJob(SiteBase base, QString cachePath, QObject* parent = nullptr);
    ~SiteReadJob() override { Stop(); }

    // Once finished: the rebuilt tree, and why the cache file could not be written (empty
    // when it was, or had not to be).
    const SiteTree& Tree() const { return m_tree; }
    SiteTree TakeTree() { return std::move(m_tree); }
    const QString& CacheError() const { return m_cacheError; }
    const SiteReadNotes& Notes() const { return m_notes; }

signals:
    void foldersCounted(int folders);

protected:
    RemoteResult Run(RemoteSession& session) override;

private:
    const SiteBase m_base;
    const QString m_cachePath;
    SiteTree m_tree;
    QString m_cacheError;
    SiteReadNotes m_notes;
};

} // namespace kestrane
