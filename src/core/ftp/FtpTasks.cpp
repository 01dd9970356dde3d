#include "ftp/FtpTasks.h"

namespace kestrane::FtpTasks {

FtpTask::Work Connect() {
    // On a session that was logged in, this checks that it still is, and logs in again if not.
    return [](FtpSession& session, const auto&) {
        return session.Connect();
    };
}

FtpTask::Work Disconnect() {
    return [](FtpSession& session, const auto&) {
        session.Disconnect();
        return FtpResult{};
    };
}

FtpTask::Work ChangeFolder(const QString& path) {
    return [path](FtpSession& session, const auto&) {
        return session.ChangeFolder(path);
    };
}

FtpTask::Work Send(const QString& localPath, const QString& remotePath) {
    return [localPath, remotePath](FtpSession& session, const FtpSession::ProgressFn& progress) {
        return session.Upload(localPath, remotePath, progress);
    };
}

} // namespace kestrane::FtpTasks
