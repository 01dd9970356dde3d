/*
 * Reads a site's whole folder tree from the server, level by level, and turns it into cache keys
 * and a tree. ReadWholeSite hands each level's folders to the given session and up to sessions-1
 * extra ones running in threads, each session taking the next unclaimed index. Results land in
 * per-index slots, so merging them in index order gives the listing order no matter which thread
 * listed what. Folders left by a dropped session are listed again on the first session before the
 * next level is built. SiteReadJob drives the read with throttled progress, then writes the cache
 * file and rebuilds the tree.
 */
#include "site/SiteReader.h"

#include "remote/FolderLinks.h"
#include "remote/RemoteNames.h"
#include "remote/RemoteSessionFactory.h"

#include <QElapsedTimer>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrane {

// Keeps the server's order. Names with a slash or failing IsAddressSafe are skipped and counted,
// when a counter is given; non-folders, empty names and "." ".." are skipped without being
// counted.
QStringList SubfolderNames(const RemoteEntries& entries, int* unusable) {
    QStringList names;
    for (const RemoteEntry& entry : entries) {
        if (!entry.IsFolder() || entry.name.isEmpty() || entry.name == QLatin1String(".") ||
            entry.name == QLatin1String(".."))
            continue;
        if (entry.name.contains(QLatin1Char('/')) || !IsAddressSafe(entry.name)) {
            if (unusable)
                ++*unusable;
            continue;
        }
        names.append(entry.name);
    }
    return names;
}

QString SiteReadNotes::Text() const {
    QStringList parts;
    if (unusable > 0)
        parts.append(QStringLiteral("%1 dossier(s) dont le nom contient un caractère de contrôle "
                                    "(tabulation, échappement…) que le programme ne peut pas "
                                    "transmettre : renommez-les sur le serveur pour les voir")
                         .arg(unusable));
    if (tooDeep > 0)
        parts.append(QStringLiteral("%1 dossier(s) au-delà de %2 niveaux ou de %3 caractères de "
                                    "chemin, que le serveur semble présenter sans fin")
                         .arg(tooDeep)
                         .arg(maxDepth)
                         .arg(kMaxFolderPathLength));
    if (unreadable > 0)
        parts.append(
            QStringLiteral("%1 dossier(s) que le serveur refuse de lister").arg(unreadable));
    if (parts.isEmpty())
        return {};
    // Joins the nonzero counts into one message: with unusable 2 and unreadable 1 it reads "La
    // lecture du site a laissé de côté :\n- 2 dossier(s) … ;\n- 1 dossier(s) que le serveur refuse
    // de lister.".
    return QStringLiteral("La lecture du site a laissé de côté :\n- ") +
           parts.join(QStringLiteral(" ;\n- ")) + QLatin1Char('.');
}

namespace {

enum class Listed { Done, SessionLost, Cancelled };

// Lists one folder for the tree. A refusal of that folder alone counts as listed (no
// subfolder); a session that dropped does not.
Listed ListOne(RemoteSession& session, const QString& path, QStringList& names, int& unusable,
               bool& unreadable, const SiteReadOptions& options, RemoteResult* failure = nullptr) {
    RemoteEntries entries;
    // The top folder's empty path is listed as "/".
    const RemoteResult result = session.List(path.isEmpty() ? QStringLiteral("/") : path, entries,
                                             RemoteSession::EmptyListing::Accept);
    // A cancel wins over whatever the listing returned, so a listing cut short by it is never
    // taken for a refusal.
    if (session.CancelRequested())
        return Listed::Cancelled;
    if (!result.Ok()) {
        // A failed listing on a session that is still connected is the server refusing this
        // folder. It counts as listed with no subfolder and the read goes on; only a lost
        // connection hands the folder back to be listed again.
        if (!session.IsConnected()) {
            if (failure)
                *failure = result;
            return Listed::SessionLost;
        }
        names.clear();
        unreadable = true;
        return Listed::Done;
    }
    // Names are taken after ResolveFolderLinks has run, and the listed callback gets the same
    // entries.
    ResolveFolderLinks(session, path, entries);
    names = SubfolderNames(entries, &unusable);
    if (options.listed)
        options.listed(entries);
    return Listed::Done;
}

RemoteResult CancelledResult() {
    return Failure(RemoteError::Cancelled);
}

// The sessions beyond the first, each with the thread that lists on it during a level.
class ExtraSessions {
public:
    // A negative count gives no extra session.
    ExtraSessions(const RemoteSettings& settings, const CancelToken& token, int count)
        : m_settings(settings), m_token(token), m_sessions(size_t(std::max(0, count))),
          m_lost(size_t(std::max(0, count)), 0) {}

    int Count() const { return int(m_sessions.size()); }
    bool Usable(int i) const { return !m_lost[size_t(i)]; }
    void Lose(int i) { m_lost[size_t(i)] = 1; }
    // Made on first use, on the thread that uses it: its login happens there.
    RemoteSession& At(int i) {
        auto& session = m_sessions[size_t(i)];
        if (!session) {
            session = MakeRemoteSession(m_settings);
            session->UseCancelToken(m_token);
        }
        return *session;
    }

private:
    RemoteSettings m_settings;
    CancelToken m_token;
    std::vector<std::unique_ptr<RemoteSession>> m_sessions;
    // A char rather than vector<bool>: bools are packed into shared words, so two threads writing
    // neighbouring flags would race, while each char is its own memory location.
    std::vector<char> m_lost; // one per session, each written by its own thread
};

} // namespace

RemoteResult ReadWholeSite(RemoteSession& session, const SiteBase& base,
                           const SiteReadOptions& options, QStringList& keys) {
    // The top comes first in keys; every later key is appended as its level is put together.
    keys = {base.TopKey()};
    const CancelToken token = session.CurrentCancelToken();
    // The given session counts as one: sessions 4 gives 3 extras, while 0 or 1 gives none.
    ExtraSessions extras(session.Settings(), token, std::max(1, options.sessions) - 1);
    std::atomic<int> found{0};
    const auto count = [&](int more) {
        // fetch_add returns the total before the addition, so `more` is added back to report the
        // running total.
        const int now = found.fetch_add(more) + more;
        if (options.counted)
            options.counted(now);
    };

    QStringList level{base.BasePath()};
    int depth = 0; // of the level being listed, below the top
    if (options.notes)
        options.notes->maxDepth = options.maxDepth;
    while (!level.isEmpty()) {
        const int size = int(level.size());
        // One slot per folder, each written only by the thread that took that index, and read only
        // after every thread has joined.
        std::vector<QStringList> names(static_cast<size_t>(size));
        std::vector<int> unusable(size_t(size), 0);
        std::vector<char> unreadable(size_t(size), 0);
        std::vector<char> done(size_t(size), 0);
        std::atomic<int> next{0};
        // Each session takes the next folder not yet taken; a session that drops stops, and
        // what it held is listed afterwards.
        const auto work = [&](RemoteSession& on) -> bool {
            for (int i = next.fetch_add(1); i < size; i = next.fetch_add(1)) {
                bool refused = false;
                const Listed listed =
                    ListOne(on, level[i], names[size_t(i)], unusable[size_t(i)], refused, options);
                unreadable[size_t(i)] = refused ? 1 : 0;
                // On a lost session or a cancel, the folder stays not done and this session takes
                // no more work; the others go on.
                if (listed != Listed::Done)
                    return false;
                done[size_t(i)] = 1;
                count(int(names[size_t(i)].size()));
            }
            return true;
        };
        std::vector<std::thread> threads;
        // No more threads than folders: with two folders and three extras, only extra 0 starts
        // besides the given session. Extras marked lost stay out for the rest of the read.
        for (int e = 0; e < extras.Count() && e + 1 < size; ++e) {
            if (!extras.Usable(e))
                continue;
            threads.emplace_back([&, e] {
                // A session is marked lost only when its work failed without a cancel.
                if (!work(extras.At(e)) && !extras.At(e).CancelRequested())
                    extras.Lose(e);
            });
        }
        work(session);
        for (std::thread& thread : threads)
            thread.join();
        if (token.IsCancelled())
            return CancelledResult();
        // What a dropped session left, on the first one (which logs in again if it must).
        for (int i = 0; i < size; ++i) {
            if (done[size_t(i)])
                continue;
            RemoteResult failure;
            // The failed attempt may already have counted unusable names, so the count starts
            // over.
            unusable[size_t(i)] = 0;
            bool refused = false;
            const Listed listed = ListOne(session, level[i], names[size_t(i)], unusable[size_t(i)],
                                          refused, options, &failure);
            unreadable[size_t(i)] = refused ? 1 : 0;
            if (listed == Listed::Cancelled)
                return CancelledResult();
            if (listed == Listed::SessionLost)
                return failure;
            count(int(names[size_t(i)].size()));
        }

        // Names found at depth d become folders at depth d+1. With maxDepth 100, the folders 100
        // levels down are still listed, but their subfolders are counted as tooDeep and not read.
        ++depth;
        QStringList deeper;
        for (int i = 0; i < size; ++i) {
            // Notes change only here, after the threads have joined, so no lock guards them.
            if (options.notes) {
                options.notes->unusable += unusable[size_t(i)];
                options.notes->unreadable += unreadable[size_t(i)];
            }
            for (const QString& name : std::as_const(names[size_t(i)])) {
                const QString path = level[i] + QLatin1Char('/') + name;
                if (depth > options.maxDepth || path.size() > kMaxFolderPathLength) {
                    if (options.notes)
                        ++options.notes->tooDeep;
                    continue;
                }
                deeper.append(path);
                keys.append(base.KeyOf(path));
                // Keys include the top, so the read stops as soon as more than kMaxSiteFolders
                // keys are held.
                if (keys.size() > kMaxSiteFolders) {
                    return Failure(RemoteError::TooManyFolders,
                                   QStringLiteral("Le site compte plus de %1 dossiers : sa "
                                                  "lecture est arrêtée.")
                                       .arg(kMaxSiteFolders));
                }
            }
        }
        level = std::move(deeper);
    }
    return {};
}

SiteReadJob::SiteReadJob(SiteBase base, QString cachePath, QObject* parent)
    : RemoteJob(parent), m_base(std::move(base)), m_cachePath(std::move(cachePath)) {}

RemoteResult SiteReadJob::Run(RemoteSession& session) {
    // The count goes to the window at most ten times a second, and once at the end.
    std::mutex lock;
    // Shared by every listing thread under the mutex. A count is emitted only once 100 ms have
    // passed since the last one, so the first comes no sooner than 100 ms into the read.
    QElapsedTimer shown;
    shown.start();
    SiteReadOptions options;
    options.counted = [&](int folders) {
        std::lock_guard<std::mutex> locker(lock);
        if (shown.elapsed() >= 100) {
            shown.restart();
            emit foldersCounted(folders);
        }
    };
    options.notes = &m_notes;
    QStringList keys;
    const RemoteResult result = ReadWholeSite(session, m_base, options, keys);
    if (!result.Ok())
        return result;
    // A cancel that arrives after the read succeeded still leaves the tree empty and the file
    // untouched.
    if (Token().IsCancelled())
        return CancelledResult();
    // The final count leaves out the top key.
    emit foldersCounted(int(keys.size()) - 1);
    for (const QString& key : std::as_const(keys))
        m_tree.AddFlat(key, m_tree.IsEmpty() ? 1 : 2);
    // The file is written from the flat list before Rebuild, so its lines follow reading order; a
    // write failure is kept in m_cacheError and the read still succeeds.
    WriteSiteCache(m_cachePath, m_base.RootKey(), m_base.subdomain, m_tree, &m_cacheError);
    m_tree.Rebuild();
    return result;
}

} // namespace kestrane
