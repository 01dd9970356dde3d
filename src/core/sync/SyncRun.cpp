#include "sync/SyncRun.h"

#include "journal/ActivityLog.h"
#include "site/SiteChanges.h"
#include "text/PathHelpers.h"

namespace kestrane {

namespace {

QString InFolder(const QString& folder, const QString& relative) {
    return (folder.endsWith(u'/') ? folder : folder + u'/') + relative;
}

} // namespace

RemoteResult PlanSiteSync(RemoteSession& session, const SyncTarget& target, SyncPlan& plan) {
    const QList<SyncFile> local = LocalSyncFiles(target.localFolder);
    QList<SyncFile> online;
    if (const RemoteResult listed =
            RemoteSyncFiles(session, target.remoteFolder, target.profile, online);
        !listed.Ok())
        return listed;
    plan = PlanSync(local, online);
    return {};
}

UploadRequest SyncUploadRequest(const SyncTarget& target, const SyncPlan& plan) {
    UploadRequest request;
    request.profile = target.profile;
    request.profile.destination = target.remoteFolder;
    for (const SyncFile& file : plan.toSend) {
        request.localPaths.append(file.localPath);
        const qsizetype slash = file.relative.lastIndexOf(u'/');
        request.subfolders.append(slash < 0 ? QString() : file.relative.left(slash));
        request.totalSize += file.size;
    }
    return request;
}

RemoteResult DeleteOnlyOnServer(RemoteSession& session, const SyncTarget& target,
                                const QList<SyncFile>& files, int& deleted) {
    deleted = 0;
    for (const SyncFile& file : files) {
        const QString path = InFolder(target.remoteFolder, file.relative);
        if (const RemoteResult result = session.DeleteFile(path); !result.Ok())
            return result;
        ++deleted;
        LogAction(AccountLabel(target.profile), ParentPath(path, QLatin1Char('/')),
                  QString::fromUtf16(SiteAction::kDeleteFile),
                  LastComponent(path, QLatin1Char('/')), QString());
    }
    return {};
}

} // namespace kestrane
