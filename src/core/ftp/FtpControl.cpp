/*
 * Builds FTP settings from a connection profile and gives the control its setters, its state
 * number and its operations. Each setter copies the current settings, changes one or two fields
 * and stores the whole copy through SetSettings. Each operation wraps one session call, or a
 * prebuilt FtpTasks step, in a task launched for an owner. A finished job first records its result
 * code as the last error and then passes on to FtpConnection. ConnectFTP and DisConnectFTP chain
 * these calls for the usual connect and disconnect.
 */
#include "ftp/FtpControl.h"

#include "ftp/FtpTasks.h"

namespace kestrane {

namespace {
constexpr int kStateNotConnected = 0;
constexpr int kStateBusy = 1;
constexpr int kStateIdle = 2;
} // namespace

// Fields not set here, such as the timeouts, keep whatever a default-constructed FtpSettings
// holds.
FtpSettings SettingsOf(const ConnectionProfile& profile) {
    FtpSettings settings;
    settings.host = profile.server;
    settings.port = profile.port;
    settings.user = profile.login;
    settings.password = profile.password;
    settings.passive = profile.IsPassive();
    return settings;
}

// Nothing is stored here: the edited copy only takes effect once the caller hands it to
// SetSettings.
FtpSettings FtpControl::Changed(const std::function<void(FtpSettings&)>& change) const {
    FtpSettings settings = Settings();
    change(settings);
    return settings;
}

void FtpControl::SetServer(const QString& host) {
    // The lambda captures `host` by reference, which holds because Changed calls it before
    // returning.
    SetSettings(Changed([&](FtpSettings& s) { s.host = host; }));
}

void FtpControl::SetPort(int port) {
    SetSettings(Changed([&](FtpSettings& s) { s.port = port; }));
}

void FtpControl::SetUserName(const QString& user) {
    SetSettings(Changed([&](FtpSettings& s) { s.user = user; }));
}

void FtpControl::SetPassword(const QString& password) {
    SetSettings(Changed([&](FtpSettings& s) { s.password = password; }));
}

void FtpControl::SetPassive(bool passive) {
    SetSettings(Changed([&](FtpSettings& s) { s.passive = passive; }));
}

// Both limits go in one SetSettings call, so they are never stored half changed.
void FtpControl::SetTimeouts(int connectSeconds, int stallSeconds) {
    SetSettings(Changed([&](FtpSettings& s) {
        s.connectTimeoutSeconds = connectSeconds;
        s.stallTimeoutSeconds = stallSeconds;
    }));
}

int FtpControl::State() const {
    // Busy is tested first, so a connected session that is running a job answers 1, not 2.
    if (Busy())
        return kStateBusy;
    return Connected() ? kStateIdle : kStateNotConnected;
}

void FtpControl::JobFinished(FtpJob& job) {
    // The code is taken before the base class handles the job, so LastError already matches this
    // job by then.
    m_lastError = job.Result().code;
    FtpConnection::JobFinished(job);
}

FtpTask* FtpControl::Connect(QObject* owner) {
    return LaunchTask(FtpTasks::Connect(), owner);
}

FtpTask* FtpControl::Disconnect(QObject* owner) {
    return LaunchTask(FtpTasks::Disconnect(), owner);
}

FtpTask* FtpControl::ChangeFolder(const QString& path, QObject* owner) {
    return LaunchTask(FtpTasks::ChangeFolder(path), owner);
}

// A listing runs as a ListJob rather than an FtpTask, and its entries are read from that job.
ListJob* FtpControl::FolderContents(const QString& folder, QObject* owner) {
    return Launch(new ListJob(folder), owner);
}

FtpTask* FtpControl::CreateFolder(const QString& path, QObject* owner) {
    // These lambdas copy their path arguments, so a task keeps them after the caller's strings are
    // gone; they ignore the progress argument.
    return LaunchTask([path](FtpSession& session, const auto&) { return session.MakeFolder(path); },
                      owner);
}

FtpTask* FtpControl::RemoveFolder(const QString& path, QObject* owner) {
    return LaunchTask(
        [path](FtpSession& session, const auto&) { return session.RemoveFolder(path); }, owner);
}

FtpTask* FtpControl::DeleteFile(const QString& path, QObject* owner) {
    return LaunchTask([path](FtpSession& session, const auto&) { return session.DeleteFile(path); },
                      owner);
}

FtpTask* FtpControl::Rename(const QString& from, const QString& to, QObject* owner) {
    return LaunchTask(
        [from, to](FtpSession& session, const auto&) { return session.Rename(from, to); }, owner);
}

FtpTask* FtpControl::SendFile(const QString& localPath, const QString& remotePath, QObject* owner) {
    // Only the send forwards the task's progress function to the session.
    return LaunchTask(
        [localPath, remotePath](FtpSession& session, const FtpSession::ProgressFn& progress) {
            return session.Upload(localPath, remotePath, progress);
        },
        owner);
}

// Five separate setters run, so SetSettings is called five times before Connect; the timeouts are
// left as they were.
FtpTask* ConnectFTP(FtpControl& control, const ConnectionProfile& profile, QObject* owner) {
    control.SetServer(profile.server);
    control.SetPort(profile.port);
    control.SetUserName(profile.login);
    control.SetPassword(profile.password);
    control.SetPassive(profile.IsPassive());
    return control.Connect(owner);
}

FtpTask* DisConnectFTP(FtpControl& control, QObject* owner) {
    control.Abort(); // a transfer still running is ended first
    return control.Disconnect(owner);
}

} // namespace kestrane
