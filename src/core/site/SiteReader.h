#pragma once

#include "ftp/FtpJob.h"
#include "site/SiteCache.h"
#include "site/SiteTree.h"

#include <QStringList>
#include <functional>

namespace kestrane {

// Error number of our own: a tree beyond `kMaxSiteFolders`.
namespace FtpError {
inline constexpr int kTooManyFolders = 1007;
} // namespace FtpError

// The names of the subfolders of a listing, in the server's order: "." and "..", links and
// names that could not be used in a command or stored as a line (CR, LF, NUL, "/") left out.
QStringList SubfolderNames(const RemoteEntries& entries);

struct SiteReadOptions {
    // How many logged-in sessions list a level's folders at once, the given one included.
    int sessions = 4;
    // Called after each listed folder, from whichever thread listed it, with the number of
    // folders found so far below the top.
    std::function<void(int folders)> counted;
    // Called with each folder's listing once read, from whichever thread read it.
    std::function<void(const RemoteEntries& entries)> listed;
};

// Reads the whole folder tree below the base path, level by level: the top folder, then the
// folders of each level in the order the server listed them (breadth first), each read once.
// `keys` receives the folders' keys in that reading order, the top first. A level's folders
// are listed over up to `sessions` sessions at once (the extra ones logged in with the same
// settings, kept for the whole read and dropped when the server refuses them), and each
// level's results are put together in listing order, so the outcome is exactly that of a
// one-by-one read. A folder the server refuses to list has no subfolder; a session lost for
// good, a cancel or a tree beyond `kMaxSiteFolders` fails the read.
FtpResult ReadWholeSite(FtpSession& session, const SiteBase& base, const SiteReadOptions& options,
                        QStringList& keys);

// The full read as a job on a connection: reads the tree, writes the cache file from it in
// reading order (not after a cancel or a failure: the file then stays as it was), and
// rebuilds it into the hierarchy the windows show.
class SiteReadJob : public FtpJob {
    Q_OBJECT
public:
    SiteReadJob(SiteBase base, QString cachePath, QObject* parent = nullptr);
    ~SiteReadJob() override { Stop(); }

    // Once finished: the rebuilt tree, and why the cache file could not be written (empty
    // when it was, or had not to be).
    const SiteTree& Tree() const { return m_tree; }
    SiteTree TakeTree() { return std::move(m_tree); }
    const QString& CacheError() const { return m_cacheError; }

signals:
    void foldersCounted(int folders);

protected:
    FtpResult Run(FtpSession& session) override;

private:
    const SiteBase m_base;
    const QString m_cachePath;
    SiteTree m_tree;
    QString m_cacheError;
};

} // namespace kestrane
