#include "sync/SyncRun.h"

#include "journal/ActivityLog.h"
#include "site/SiteChanges.h"
#include "text/PathHelpers.h"

namespace kestrane {

namespace {

QString InFolder(const QString& folder, const QString& relative) {
    return (folder.endsWith(u'/') ? folder : folder + u'/') + relative;
}

// A folder below the site folder as the upload run names it: no final "/", the top as "".
QString ServerFolder(const QString& folder, const QString& relative) {
    QString path = relative.isEmpty() ? folder : InFolder(folder, relative);
    while (path.endsWith(u'/'))
        path.chop(1);
    return path;
}

} // namespace

RemoteResult PlanSiteSync(RemoteSession& session, const SyncTarget& target, SyncPlan& plan) {
    const QList<SyncFile> local = LocalSyncFiles(target.localFolder);
    QList<SyncFile> online;
    QStringList folders;
    if (const RemoteResult listed =
            RemoteSyncFiles(session, target.remoteFolder, target.profile, online, &folders);
        !listed.Ok())
        return listed;
    plan = PlanSync(local, online);
    // What the listing said of each folder's files spares the run reading them again.
    for (const QString& folder : std::as_const(folders))
        plan.serverModes.insert(folder, {});
    for (const SyncFile& file : std::as_const(online)) {
        const qsizetype slash = file.relative.lastIndexOf(u'/');
        if (file.mode >= 0)
            plan.serverModes[slash < 0 ? QString() : file.relative.left(slash)].insert(
                file.relative.mid(slash + 1), file.mode);
    }
    return {};
}

UploadRequest SyncUploadRequest(const SyncTarget& target, const SyncPlan& plan) {
    UploadRequest request;
    request.profile = target.profile;
    // The site folder is a path on the server. Below the profile's subdomain folder, it is the
    // subdomain's destination (and the files' addresses are the subdomain's); elsewhere, it is
    // taken from the account's top.
    const QString subdomainTop = QLatin1Char('/') + target.profile.subdomain;
    const QString folder =
        target.remoteFolder == QLatin1String("/") ? QString() : target.remoteFolder;
    if (!target.profile.subdomain.isEmpty() &&
        (folder == subdomainTop || folder.startsWith(subdomainTop + QLatin1Char('/')))) {
        request.profile.destination = folder.mid(subdomainTop.size());
    } else {
        request.profile.subdomain.clear();
        request.profile.destination = folder;
    }
    // What the plan read of the server: its folders exist, and their files' permission bits.
    for (auto it = plan.serverModes.cbegin(); it != plan.serverModes.cend(); ++it) {
        request.knownModes.insert(ServerFolder(target.remoteFolder, it.key()), it.value());
        if (!it.key().isEmpty())
            request.knownFolders.insert(it.key());
    }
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
