/*
 * Maps a connection profile onto the engine's settings and gives FtpControl its setters and
 * commands. Each setter copies the current settings, changes one value and sets the whole copy
 * back, so values set earlier are kept. Each command wraps one session call in a job, through
 * LaunchTask or Launch, owned by the given QObject; JobFinished records the job's error number for
 * LastError. ConnectFTP and DisConnectFTP chain these steps: the values first, then the connect;
 * or a cancel of all jobs, then the disconnect.
 */
#include "remote/FtpControl.h"

#include "remote/RemoteTasks.h"
#include "remote/TrustStore.h"
#include "secrets/SessionPasswords.h"

namespace kestrane {

namespace {
int ErrorNumber(const RemoteResult& result) {
    if (result.Ok())
        return 0;
    // Example: a libcurl failure with code 7 gives 7, a failure with no libcurl code gives 1000
    // plus the error's enum value, and a success gives 0.
    return result.curlCode != 0 ? result.curlCode : 1000 + static_cast<int>(result.error);
}
constexpr int kStateNotConnected = 0;
constexpr int kStateBusy = 1;
constexpr int kStateIdle = 2;
} // namespace

RemoteSettings SettingsOf(const ConnectionProfile& profile) {
    RemoteSettings settings;
    settings.protocol = profile.protocol;
    settings.host = profile.server;
    settings.port = profile.port;
    settings.user = profile.login;
    // A password kept out of the file was read from the keyring or asked for this run.
    settings.password =
        profile.password.isEmpty() ? SessionPassword(AccountKey(profile)) : profile.password;
    settings.keyFile = profile.keyFile;
    settings.keyPassphrase = profile.keyPassphrase;
    settings.passive = profile.IsPassive();
    ApplyTrust(settings);
    return settings;
}

RemoteSettings FtpControl::Changed(const std::function<void(RemoteSettings&)>& change) const {
    // The change works on a local copy of the current settings, which the setters then install
    // whole with SetSettings.
    RemoteSettings settings = Settings();
    change(settings);
    return settings;
}

void FtpControl::SetServer(const QString& host) {
    SetSettings(Changed([&](RemoteSettings& s) { s.host = host; }));
}

void FtpControl::SetPort(int port) {
    SetSettings(Changed([&](RemoteSettings& s) { s.port = port; }));
}

void FtpControl::SetUserName(const QString& user) {
    SetSettings(Changed([&](RemoteSettings& s) { s.user = user; }));
}

void FtpControl::SetPassword(const QString& password) {
    SetSettings(Changed([&](RemoteSettings& s) { s.password = password; }));
}

void FtpControl::SetPassive(bool passive) {
    SetSettings(Changed([&](RemoteSettings& s) { s.passive = passive; }));
}

void FtpControl::SetTimeouts(int connectSeconds, int stallSeconds) {
    SetSettings(Changed([&](RemoteSettings& s) {
        s.connectTimeoutSeconds = connectSeconds;
        s.stallTimeoutSeconds = stallSeconds;
    }));
}

int FtpControl::State() const {
    // Busy takes precedence over connected: a connected control that is running a job reports 1.
    if (Busy())
        return kStateBusy;
    return Connected() ? kStateIdle : kStateNotConnected;
}

void FtpControl::JobFinished(RemoteJob& job) {
    // The number is stored before the job is handed to the base class, so it already belongs to
    // this job during the base class's handling.
    m_lastError = ErrorNumber(job.Result());
    RemoteConnection::JobFinished(job);
}

RemoteTask* FtpControl::Connect(QObject* owner) {
    return LaunchTask(RemoteTasks::Connect(), owner);
}

RemoteTask* FtpControl::Disconnect(QObject* owner) {
    return LaunchTask(RemoteTasks::Disconnect(), owner);
}

RemoteTask* FtpControl::ChangeFolder(const QString& path, QObject* owner) {
    return LaunchTask(RemoteTasks::ChangeFolder(path), owner);
}

ListJob* FtpControl::FolderContents(const QString& folder, QObject* owner) {
    return Launch(new ListJob(folder), owner);
}

RemoteTask* FtpControl::CreateFolder(const QString& path, QObject* owner) {
    // The path is captured by value because the job runs after this call has returned.
    return LaunchTask(
        [path](RemoteSession& session, const auto&) { return session.MakeFolder(path); }, owner);
}

RemoteTask* FtpControl::RemoveFolder(const QString& path, QObject* owner) {
    return LaunchTask(
        [path](RemoteSession& session, const auto&) { return session.RemoveFolder(path); }, owner);
}

RemoteTask* FtpControl::DeleteFile(const QString& path, QObject* owner) {
    return LaunchTask(
        [path](RemoteSession& session, const auto&) { return session.DeleteFile(path); }, owner);
}

RemoteTask* FtpControl::Rename(const QString& from, const QString& to, QObject* owner) {
    return LaunchTask(
        [from, to](RemoteSession& session, const auto&) { return session.Rename(from, to); },
        owner);
}

RemoteTask* FtpControl::SendFile(const QString& localPath, const QString& remotePath,
                                 QObject* owner) {
    return LaunchTask(
        [localPath, remotePath](RemoteSession& session, const RemoteSession::ProgressFn& progress) {
            return session.Upload(localPath, remotePath, progress, RemoteSession::kLookUpMode);
        },
        owner);
}

RemoteTask* ConnectFTP(FtpControl& control, const ConnectionProfile& profile, QObject* owner) {
    control.SetServer(profile.server);
    control.SetPort(profile.port);
    control.SetUserName(profile.login);
    // The password goes through SettingsOf, so an empty profile password is replaced by the
    // session one kept for the account.
    control.SetPassword(SettingsOf(profile).password);
    control.SetPassive(profile.IsPassive());
    return control.Connect(owner);
}

RemoteTask* DisConnectFTP(FtpControl& control, QObject* owner) {
    // The cancel runs before the disconnect is launched, so it does not reach the disconnect job
    // itself.
    control.Abort(); // a transfer still running is ended first
    return control.Disconnect(owner);
}

} // namespace kestrane
