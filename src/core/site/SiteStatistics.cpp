/*
 * Walks a site folder through ReadWholeSite and counts its folders, files and bytes, then keeps
 * the folder keys the walk returns as a tree. Two callbacks feed the running totals, guarded by
 * one mutex. The listing callback sends progress at most once every 100 ms, and a final count is
 * sent after the walk, even when it failed.
 */
#include "site/SiteStatistics.h"

#include "site/SiteReader.h"

#include <QElapsedTimer>
#include <mutex>

namespace kestrane {

SiteStatsJob::SiteStatsJob(Start start, QObject* parent)
    : RemoteJob(parent), m_start(std::move(start)) {
    qRegisterMetaType<kestrane::SiteCounts>();
}

RemoteResult SiteStatsJob::Run(RemoteSession& session) {
    const RemoteResult login = session.Connect();
    if (!login.Ok())
        return login;
    m_connected = true;
    SiteBase base;
    if (m_start.fromHome) {
        // The home folder as the tree keys it ("" for "/"), then the subdomain below it.
        const QString home = session.HomePath();
        base.homePath = home == QLatin1String("/") ? QString() : home;
        base.subdomain = m_start.subdomain;
    } else {
        base.homePath = m_start.folder;
    }
    m_startFolder = base.BasePath();
    emit loggedIn(m_startFolder);

    std::mutex lock;
    SiteCounts counts;
    QElapsedTimer shown;
    shown.start();
    SiteReadOptions options;
    options.notes = &m_notes;
    options.counted = [&](int folders) {
        std::lock_guard<std::mutex> locker(lock);
        counts.folders = folders;
    };
    options.listed = [&](const RemoteEntries& entries) {
        std::lock_guard<std::mutex> locker(lock);
        for (const RemoteEntry& entry : entries) {
            if (entry.kind != RemoteEntry::Kind::File)
                continue;
            ++counts.files;
            counts.bytes += std::max<qint64>(0, entry.size);
        }
        // Progress is throttled to one signal per 100 ms since the last one. The totals are sent
        // while the lock is still held, so they are consistent.
        if (shown.elapsed() >= 100) {
            shown.restart();
            emit counted(counts);
        }
    };
    QStringList keys;
    const RemoteResult result = ReadWholeSite(session, base, options, keys);
    {
        std::lock_guard<std::mutex> locker(lock);
        // The totals are copied under the same lock the callbacks take.
        m_counts = counts;
    }
    for (const QString& key : std::as_const(keys))
        m_tree.AddFlat(key, m_tree.IsEmpty() ? 1 : 2);
    m_tree.Rebuild();
    emit counted(m_counts);
    return result;
}

} // namespace kestrane
