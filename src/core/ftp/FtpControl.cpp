#include "ftp/FtpControl.h"

#include <QCoreApplication>

namespace kestrane {

namespace {
constexpr int kStateNotConnected = 0;
constexpr int kStateBusy = 1;
constexpr int kStateIdle = 2;
} // namespace

FtpSettings SettingsOf(const ConnectionProfile& profile) {
    FtpSettings settings;
    settings.host = profile.server;
    settings.port = profile.port;
    settings.user = profile.login;
    settings.password = profile.password;
    settings.passive = profile.IsPassive();
    return settings;
}

FtpControl::FtpControl(QObject* parent) : QObject(parent) {
    connect(&m_client, &FtpClient::progress, this, &FtpControl::progress);
}

void FtpControl::SetTimeouts(int connectSeconds, int stallSeconds) {
    m_settings.connectTimeoutSeconds = connectSeconds;
    m_settings.stallTimeoutSeconds = stallSeconds;
}

int FtpControl::Run(std::function<FtpResult(FtpSession&)> operation) {
    m_client.SetSettings(m_settings);
    m_state = kStateBusy;
    const FtpClient::Outcome outcome = m_client.Run(std::move(operation));
    m_lastError = outcome.result.code;
    m_lastResponse = outcome.response;
    m_state = outcome.connected ? kStateIdle : kStateNotConnected;
    return m_lastError;
}

void FtpControl::Connect() {
    Run([](FtpSession& session) { return session.Connect(); });
}

void FtpControl::Abort() {
    m_client.Cancel();
}

void FtpControl::Disconnect() {
    Run([](FtpSession& session) {
        session.Disconnect();
        return FtpResult{};
    });
    m_state = kStateNotConnected;
}

QString FtpControl::CurrentFolder() {
    auto folder = std::make_shared<QString>();
    Run([folder](FtpSession& session) {
        *folder = session.CurrentFolder();
        return FtpResult{};
    });
    return *folder;
}

int FtpControl::ChangeFolder(const QString& path) {
    return Run([path](FtpSession& session) { return session.ChangeFolder(path); });
}

QList<FolderEntry> FtpControl::FolderContents() {
    auto entries = std::make_shared<RemoteEntries>();
    Run([entries](FtpSession& session) { return session.List(session.CurrentFolder(), *entries); });
    QList<FolderEntry> contents;
    contents.reserve(entries->size());
    for (const RemoteEntry& entry : std::as_const(*entries))
        contents.append({entry.name, entry.modified, entry.size, entry.IsFolder() ? 1 : 0});
    return contents;
}

int FtpControl::CreateFolder(const QString& path) {
    return Run([path](FtpSession& session) { return session.MakeFolder(path); });
}

int FtpControl::RemoveFolder(const QString& path) {
    return Run([path](FtpSession& session) { return session.RemoveFolder(path); });
}

int FtpControl::DeleteFile(const QString& path) {
    return Run([path](FtpSession& session) { return session.DeleteFile(path); });
}

int FtpControl::Rename(const QString& from, const QString& to) {
    return Run([from, to](FtpSession& session) { return session.Rename(from, to); });
}

int FtpControl::SendFile(const QString& localPath, const QString& remotePath) {
    const FtpSession::ProgressFn forward = m_client.ForwardProgress();
    return Run([localPath, remotePath, forward](FtpSession& session) {
        return session.Upload(localPath, remotePath, forward);
    });
}

bool ConnectFTP(FtpControl& control, const ConnectionProfile& profile) {
    control.SetServer(profile.server);
    control.SetPort(profile.port);
    control.SetUserName(profile.login);
    control.SetPassword(profile.password);
    control.SetPassive(profile.IsPassive());
    control.Connect();
    return control.State() == kStateIdle;
}

void DisConnectFTP(FtpControl& control) {
    // A transfer still running is ended first.
    if (control.State() != kStateNotConnected && control.State() != kStateIdle) {
        control.Abort();
        while (control.State() != kStateNotConnected && control.State() != kStateIdle)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    if (control.State() != kStateNotConnected)
        control.Disconnect();
}

} // namespace kestrane
