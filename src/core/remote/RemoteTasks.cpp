#include "remote/RemoteTasks.h"

namespace kestrane::RemoteTasks {

RemoteTask::Work Connect() {
    // On a session that was logged in, this checks that it still is, and logs in again if not.
    return [](RemoteSession& session, const auto&) {
        return session.Connect();
    };
}

RemoteTask::Work Disconnect() {
    return [](RemoteSession& session, const auto&) {
        session.Disconnect();
        return RemoteResult{};
    };
}

RemoteTask::Work ChangeFolder(const QString& path) {
    return [path](RemoteSession& session, const auto&) {
        return session.ChangeFolder(path);
    };
}

RemoteTask::Work Send(const QString& localPath, const QString& remotePath) {
    return
        [localPath, remotePath](RemoteSession& session, const RemoteSession::ProgressFn& progress) {
            return session.Upload(localPath, remotePath, progress, RemoteSession::kLookUpMode);
        };
}

} // namespace kestrane::RemoteTasks
