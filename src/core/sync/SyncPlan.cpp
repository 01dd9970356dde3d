#include "sync/SyncPlan.h"

#include "send/FolderFiles.h"
#include "text/Formatting.h"

#include <QFileInfo>
#include <QHash>
#include <QTimeZone>

namespace kestrane {

namespace {

constexpr int kMostFiles = 1'000'000;
constexpr int kDeepest = 100;

// A listing's time as local time: MLSD gives UTC (already turned to local time); LIST and SFTP
// listings give the server's clock, whose zone the profile may say.
QDateTime LocalTimeOf(const RemoteEntry& entry, const ConnectionProfile& profile) {
    if (entry.exactTime || !profile.timeZoneOn || !entry.modified.isValid())
        return entry.modified;
    QDateTime server = entry.modified;
    server.setTimeZone(QTimeZone(profile.timeZoneOffset * 3600));
    return server.toLocalTime();
}

RemoteResult Walk(RemoteSession& session, const QString& folder, const QString& relative, int depth,
                  const ConnectionProfile& profile, QList<SyncFile>& files, QStringList* folders) {
    RemoteEntries entries;
    if (const RemoteResult listed = session.List(folder, entries); !listed.Ok())
        return listed;
    if (folders)
        folders->append(relative);
    for (const RemoteEntry& entry : std::as_const(entries)) {
        if (entry.name.startsWith(QLatin1Char('.')))
            continue;
        const QString path = relative.isEmpty() ? entry.name : relative + u'/' + entry.name;
        if (entry.kind == RemoteEntry::Kind::File) {
            if (files.size() >= kMostFiles)
                return Failure(RemoteError::TooLarge);
            files.append({path, entry.size, LocalTimeOf(entry, profile), {}, entry.mode});
        } else if (entry.kind == RemoteEntry::Kind::Folder && depth < kDeepest) {
            const QString below =
                (folder == QLatin1String("/") ? QString() : folder) + u'/' + entry.name;
            if (const RemoteResult walked =
                    Walk(session, below, path, depth + 1, profile, files, folders);
                !walked.Ok())
                return walked;
        }
    }
    return {};
}

} // namespace

qint64 SyncPlan::BytesToSend() const {
    qint64 total = 0;
    for (const SyncFile& file : toSend)
        total += file.size;
    return total;
}

QString SyncPlan::Text(bool detailed) const {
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
    QHash<QString, const SyncFile*> online;
    for (const SyncFile& file : remote)
        online.insert(file.relative, &file);
    SyncPlan plan;
    for (const SyncFile& file : local) {
        const SyncFile* there = online.take(file.relative);
        if (!there) {
            plan.toSend.append(file);
            continue;
        }
        const qint64 ahead = there->modified.isValid() && file.modified.isValid()
                                 ? there->modified.secsTo(file.modified)
                                 : 0;
        if (ahead > kSyncTimeSlackSeconds)
            plan.toSend.append(file); // changed here since the server's copy
        else if (there->size == file.size)
            ++plan.unchanged;
        else if (ahead < -kSyncTimeSlackSeconds)
            plan.newerOnServer.append(*there); // changed on the server: not overwritten
        else
            plan.toSend.append(file); // same time, another size
    }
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
    files.clear();
    return Walk(session, folder, QString(), 0, profile, files, folders);
}

} // namespace kestrane
