#pragma once

#include "ftp/FtpClient.h"
#include "profiles/ConnectionProfile.h"

#include <QObject>

namespace kestrane {

// The connection that carries the connection test, the reading of the site tree, the choice of
// a destination and the single-file transfers. "Open" means the engine is ready; "connected"
// means logged in to the server (`HasConnection`). Operations run off this thread; the caller's
// event loop keeps running meanwhile.
class InternetSession : public QObject {
    Q_OBJECT
public:
    explicit InternetSession(QObject* parent = nullptr);

    bool OpenInternet();
    void CloseInternet();
    bool IsOpen() const { return m_open; }

    // Connects and logs in; false when the server cannot be reached or refuses the login.
    bool Connect(const ConnectionProfile& profile);
    bool Connect(const FtpSettings& settings);
    bool HasConnection() const { return m_connected; }
    void CloseConnection();
    // Checks that the connection still answers, and connects again when it does not.
    bool EnsureConnection();

    // The current folder, without a trailing "/"; empty when it cannot be read.
    QString CurrentFtpDir();
    int ChangeFolder(const QString& path);
    QString LastResponse() const { return m_lastResponse; }

    int ListFolder(const QString& folder, RemoteEntries& entries);
    QStringList ListSubfolders(const QString& folder);
    // Size of a remote file; -1 when there is none.
    qint64 FileSize(const QString& path);
    // Transfers with `progress`; 0 on success.
    int ReceiveFile(const QString& remotePath, const QString& localPath);
    int SendFile(const QString& localPath, const QString& remotePath);
    // A remote file read whole into memory (for viewing and editing).
    int ReadFile(const QString& remotePath, QByteArray& contents);
    // Writes bytes in memory as a remote file.
    int WriteFile(const QString& remotePath, const QByteArray& contents);
    void Cancel() { m_client.Cancel(); }

    // For tests: time limits of the connection and of a stalled reply or transfer.
    void SetTimeouts(int connectSeconds, int stallSeconds);

signals:
    void progress(const kestrane::TransferProgress& progress);

private:
    int Run(std::function<FtpResult(FtpSession&)> operation);

    FtpClient m_client;
    FtpSettings m_settings;
    bool m_open = false;
    bool m_connected = false;
    QString m_lastResponse;
};

} // namespace kestrane
