#include "ftp/InternetSession.h"

#include "ftp/FtpControl.h"

#include <QBuffer>
#include <curl/curl.h>

namespace kestrane {

InternetSession::InternetSession(QObject* parent) : QObject(parent) {
    connect(&m_client, &FtpClient::progress, this, &InternetSession::progress);
}

bool InternetSession::OpenInternet() {
    // No network probe: the engine being there is enough; the connection tells the rest.
    m_open = curl_version_info(CURLVERSION_NOW) != nullptr;
    m_connected = false;
    return m_open;
}

void InternetSession::CloseInternet() {
    CloseConnection();
    m_open = false;
}

void InternetSession::SetTimeouts(int connectSeconds, int stallSeconds) {
    m_settings.connectTimeoutSeconds = connectSeconds;
    m_settings.stallTimeoutSeconds = stallSeconds;
}

int InternetSession::Run(std::function<FtpResult(FtpSession&)> operation) {
    m_client.SetSettings(m_settings);
    const FtpClient::Outcome outcome = m_client.Run(std::move(operation));
    m_lastResponse = outcome.response;
    m_connected = outcome.connected;
    return outcome.result.code;
}

bool InternetSession::Connect(const ConnectionProfile& profile) {
    FtpSettings settings = SettingsOf(profile);
    settings.connectTimeoutSeconds = m_settings.connectTimeoutSeconds;
    settings.stallTimeoutSeconds = m_settings.stallTimeoutSeconds;
    return Connect(settings);
}

bool InternetSession::Connect(const FtpSettings& settings) {
    m_settings = settings;
    return Run([](FtpSession& session) { return session.Connect(); }) == 0;
}

void InternetSession::CloseConnection() {
    if (!m_connected)
        return;
    Run([](FtpSession& session) {
        session.Disconnect();
        return FtpResult{};
    });
    m_connected = false;
}

bool InternetSession::EnsureConnection() {
    if (m_connected && Run([](FtpSession& session) { return session.Connect(); }) == 0)
        return true;
    CloseConnection();
    return Connect(m_settings);
}

QString InternetSession::CurrentFtpDir() {
    if (!m_connected)
        return QString();
    auto folder = std::make_shared<QString>();
    Run([folder](FtpSession& session) {
        *folder = session.CurrentFolder();
        return FtpResult{};
    });
    return *folder == QLatin1String("/") ? QString() : *folder;
}

int InternetSession::ChangeFolder(const QString& path) {
    return Run([path](FtpSession& session) { return session.ChangeFolder(path); });
}

int InternetSession::ListFolder(const QString& folder, RemoteEntries& entries) {
    auto listed = std::make_shared<RemoteEntries>();
    const int code =
        Run([folder, listed](FtpSession& session) { return session.List(folder, *listed); });
    entries = *listed;
    return code;
}

QStringList InternetSession::ListSubfolders(const QString& folder) {
    RemoteEntries entries;
    QStringList names;
    if (ListFolder(folder, entries) != 0)
        return names;
    for (const RemoteEntry& entry : std::as_const(entries)) {
        if (entry.IsFolder())
            names.append(entry.name);
    }
    return names;
}

qint64 InternetSession::FileSize(const QString& path) {
    auto size = std::make_shared<qint64>(-1);
    Run([path, size](FtpSession& session) {
        QDateTime ignored;
        return session.FileInfo(path, *size, ignored);
    });
    return *size;
}

int InternetSession::ReceiveFile(const QString& remotePath, const QString& localPath) {
    const FtpSession::ProgressFn forward = m_client.ForwardProgress();
    return Run([remotePath, localPath, forward](FtpSession& session) {
        return session.DownloadToFile(remotePath, localPath, forward);
    });
}

int InternetSession::SendFile(const QString& localPath, const QString& remotePath) {
    const FtpSession::ProgressFn forward = m_client.ForwardProgress();
    return Run([localPath, remotePath, forward](FtpSession& session) {
        return session.Upload(localPath, remotePath, forward);
    });
}

int InternetSession::ReadFile(const QString& remotePath, QByteArray& contents) {
    auto data = std::make_shared<QByteArray>();
    const FtpSession::ProgressFn forward = m_client.ForwardProgress();
    const int code = Run([remotePath, data, forward](FtpSession& session) {
        return session.Download(
            remotePath,
            [data](const char* bytes, qsizetype size) {
                data->append(bytes, size);
                return true;
            },
            forward);
    });
    contents = *data;
    return code;
}

} // namespace kestrane

namespace kestrane {

int InternetSession::WriteFile(const QString& remotePath, const QByteArray& contents) {
    const FtpSession::ProgressFn forward = m_client.ForwardProgress();
    return Run([remotePath, contents, forward](FtpSession& session) {
        QByteArray data = contents;
        QBuffer source(&data);
        source.open(QIODevice::ReadOnly);
        return session.Upload(source, data.size(), remotePath, forward);
    });
}

} // namespace kestrane
