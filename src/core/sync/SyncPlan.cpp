/*
 * Builds a synchronisation plan from a local file list and a remote one, compared by relative
 * path, size and modification time. The remote walk is a work queue under one mutex and condition
 * variable, shared by one or more sessions. Each session takes a folder, lists it without the
 * lock, then under the lock records its files and the folder itself and queues its subfolders. The
 * walk ends when nothing is queued and nothing is being read, or at the first failure.
 */
#include "sync/SyncPlan.h"

#include "remote/RemoteSessionFactory.h"
#include "send/FolderFiles.h"
#include "text/Formatting.h"

#include <QFileInfo>
#include <QHash>
#include <QTimeZone>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace kestrane {

namespace {

// This limit counts files over all sessions together; going past it fails the whole walk with
// TooLarge.
constexpr int kMostFiles = 1'000'000;
// Folders at this depth are still listed, but their subfolders are not queued. Deeper content is
// left out without any failure.
constexpr int kDeepest = 100;

// A listing's time as local time: MLSD gives UTC (already turned to local time); LIST and SFTP
// listings give the server's clock, whose zone the profile may say.
QDateTime LocalTimeOf(const RemoteEntry& entry, const ConnectionProfile& profile) {
    if (entry.exactTime || !profile.timeZoneOn || !entry.modified.isValid())
        return entry.modified;
    QDateTime server = entry.modified;
    // The offset is in hours, so +2 gives 7200 s. setTimeZone keeps the clock reading and only
    // changes its zone, and the result is then converted to local time.
    server.setTimeZone(QTimeZone(profile.timeZoneOffset * 3600));
    return server.toLocalTime();
}

// The folders still to read, shared by the connections that read them.
struct WalkQueue {
    struct Folder {
        QString path;     // on the server
        QString relative; // below the synchronised folder
        int depth = 0;
    };
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Folder> waiting;
    // Waiters need this count: a folder still being read may queue more subfolders.
    int reading = 0; // folders being read
    RemoteResult failure;
    QList<SyncFile> files;
    QStringList folders;
};

// Reads folders from the queue until none is left to read (or one failed), queueing their
// subfolders.
void WalkFolders(RemoteSession& session, const ConnectionProfile& profile, WalkQueue& queue) {
    for (;;) {
        WalkQueue::Folder folder;
        {
            std::unique_lock<std::mutex> locker(queue.lock);
            // A session wakes when there is work, when no folder is being read (the walk is over),
            // or when a failure was recorded.
            queue.changed.wait(locker, [&] {
                return !queue.waiting.empty() || queue.reading == 0 || !queue.failure.Ok();
            });
            // An empty queue here means reading is 0, so nothing more can come.
            if (queue.waiting.empty() || !queue.failure.Ok())
                return;
            folder = std::move(queue.waiting.front());
            queue.waiting.pop_front();
            ++queue.reading;
        }
        RemoteEntries entries;
        const RemoteResult listed = session.List(folder.path, entries);
        std::lock_guard<std::mutex> locker(queue.lock);
        --queue.reading;
        // The notify happens under the lock. Woken sessions test their condition only after this
        // block's changes, so one notify covers the subfolders queued and the failure set below.
        queue.changed.notify_all();
        if (!listed.Ok()) {
            // Only the first failure is kept.
            if (queue.failure.Ok())
                queue.failure = listed;
            return;
        }
        queue.folders.append(folder.relative);
        for (const RemoteEntry& entry : std::as_const(entries)) {
            // Hidden names are skipped, and "." and ".." with them.
            if (entry.name.startsWith(QLatin1Char('.')))
                continue;
            const QString path =
                folder.relative.isEmpty() ? entry.name : folder.relative + u'/' + entry.name;
            if (entry.kind == RemoteEntry::Kind::File) {
                if (queue.files.size() >= kMostFiles) {
                    queue.failure = Failure(RemoteError::TooLarge);
                    return;
                }
                queue.files.append({path, entry.size, LocalTimeOf(entry, profile), {}, entry.mode});
            } else if (entry.kind == RemoteEntry::Kind::Folder && folder.depth < kDeepest) {
                // The root "/" is treated as "" so that it does not give "//name"; "/www" and
                // "img" give "/www/img".
                queue.waiting.push_back(
                    {(folder.path == QLatin1String("/") ? QString() : folder.path) + u'/' +
                         entry.name,
                     path, folder.depth + 1});
            }
        }
    }
}

} // namespace

qint64 SyncPlan::BytesToSend() const {
    qint64 total = 0;
    for (const SyncFile& file : toSend)
        total += file.size;
    return total;
}

QString SyncPlan::Text(bool detailed) const {
    // The counts come first. When detailed, one line per file is added, headed by its category.
    QString text = QStringLiteral("À envoyer : %1 fichier%2 (%3) ; plus récents sur le site : %4 ; "
                                  "seulement sur le site : %5 ; identiques : %6")
                       .arg(toSend.size())
                       .arg(PluralS(toSend.size()))
                       .arg(FormatSize(BytesToSend()))
                       .arg(newerOnServer.size())
                       .arg(onlyOnServer.size())
                       .arg(unchanged);
    if (!detailed)
        return text;
    const auto lines = [&text](const QString& title, const QList<SyncFile>& files) {
        for (const SyncFile& file : files)
            text += u'\n' + title + file.relative;
    };
    lines(QStringLiteral("à envoyer : "), toSend);
    lines(QStringLiteral("plus récent sur le site : "), newerOnServer);
    lines(QStringLiteral("seulement sur le site : "), onlyOnServer);
    return text;
}

SyncPlan PlanSync(const QList<SyncFile>& local, const QList<SyncFile>& remote) {
    // The hash holds pointers into `remote`, valid during this call. When a path is repeated, the
    // last one wins.
    QHash<QString, const SyncFile*> online;
    for (const SyncFile& file : remote)
        online.insert(file.relative, &file);
    SyncPlan plan;
    for (const SyncFile& file : local) {
        // take removes the match, so whatever remains after the loop is only on the server.
        const SyncFile* there = online.take(file.relative);
        if (!there) {
            plan.toSend.append(file);
            continue;
        }
        // A positive value means the local copy is newer: server 10:00 and local 10:05 give 300.
        // When either time is unknown it is 0, and the size decides.
        const qint64 ahead = there->modified.isValid() && file.modified.isValid()
                                 ? there->modified.secsTo(file.modified)
                                 : 0;
        // With 300 the file is sent. With -300 and another size, the server copy is left alone.
        // Within 60 s, an equal size counts as unchanged and a different one is sent.
        if (ahead > kSyncTimeSlackSeconds)
            plan.toSend.append(file); // changed here since the server's copy
        else if (there->size == file.size)
            ++plan.unchanged;
        else if (ahead < -kSyncTimeSlackSeconds)
            plan.newerOnServer.append(*there); // changed on the server: not overwritten
        else
            plan.toSend.append(file); // same time, another size
    }
    // Going through `remote` rather than the hash keeps the remote order.
    for (const SyncFile& file : remote) {
        if (online.contains(file.relative))
            plan.onlyOnServer.append(file);
    }
    return plan;
}

QList<SyncFile> LocalSyncFiles(const QString& folder) {
    QList<SyncFile> files;
    const QString top = QFileInfo(folder).fileName();
    for (const FolderFile& file : FilesBelow(folder, kMostFiles)) {
        const QFileInfo info(file.localPath);
        // The folder's own name starts every subfolder: the paths are below it.
        QString relative = file.subfolder.mid(top.size() + 1);
        relative += (relative.isEmpty() ? QString() : QStringLiteral("/")) + info.fileName();
        files.append({relative, info.size(), info.lastModified(), file.localPath});
    }
    return files;
}

RemoteResult RemoteSyncFiles(RemoteSession& session, const QString& folder,
                             const ConnectionProfile& profile, QList<SyncFile>& files,
                             QStringList* folders) {
    WalkQueue queue;
    // The walk starts from the top folder, with relative path "" and depth 0.
    queue.waiting.push_back({folder, QString(), 0});
    // A distant server spends most of a listing's time answering: the profile's connections
    // read several folders at once, the others logging in while the first reads the top.
    const RemoteSettings settings = session.Settings();
    const CancelToken token = session.CurrentCancelToken();
    std::vector<std::thread> others;
    // Each extra session is one thread, so a profile with one connection or none reads with this
    // session alone.
    for (int extra = 1; extra < profile.connections; ++extra) {
        // The threads capture this function's locals by reference; these stay alive because every
        // thread is joined below.
        others.emplace_back([&] {
            const std::unique_ptr<RemoteSession> other = MakeRemoteSession(settings);
            other->UseCancelToken(token);
            // A session that fails to log in records no failure and simply reads nothing; the
            // others do the walk.
            if (other->Connect().Ok())
                WalkFolders(*other, profile, queue);
            other->Disconnect();
        });
    }
    // This thread reads as well, with the session that is already connected.
    WalkFolders(session, profile, queue);
    for (std::thread& other : others)
        other.join();
    if (!queue.failure.Ok())
        return queue.failure;
    // The order of a walk on one connection: by path.
    std::sort(queue.files.begin(), queue.files.end(),
              [](const SyncFile& a, const SyncFile& b) { return a.relative < b.relative; });
    files = std::move(queue.files);
    if (folders)
        *folders = std::move(queue.folders);
    return {};
}

} // namespace kestrane
