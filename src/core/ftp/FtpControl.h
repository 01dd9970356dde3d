#pragma once

#include "ftp/FtpClient.h"
#include "profiles/ConnectionProfile.h"

#include <QDateTime>
#include <QList>
#include <QObject>

namespace kestrane {

// An entry of the current folder as the upload run and the site browser use it.
struct FolderEntry {
    QString name;
    QDateTime date;
    qint64 size = 0;
    int kind = 0; // 1 folder, 0 file
};

// The FTP connection that carries the upload run and the browser's folder and file commands:
// connection values set one by one, a state (0 not connected, 2 connected and idle, 1 busy),
// and operations that answer an error number (0 = success). Operations run off this thread;
// the caller's event loop keeps running meanwhile, so progress and a cancel get through.
class FtpControl : public QObject {
    Q_OBJECT
public:
    explicit FtpControl(QObject* parent = nullptr);

    void SetServer(const QString& host) { m_settings.host = host; }
    void SetPort(int port) { m_settings.port = port; }
    void SetUserName(const QString& user) { m_settings.user = user; }
    void SetPassword(const QString& password) { m_settings.password = password; }
    void SetPassive(bool passive) { m_settings.passive = passive; }
    // Time limits (seconds) of the connection and of a stalled reply or transfer.
    void SetTimeouts(int connectSeconds, int stallSeconds);

    void Connect(); // its outcome is read from State()
    int State() const { return m_state; }
    void Abort();
    void Disconnect();

    QString CurrentFolder();
    int ChangeFolder(const QString& path);
    QList<FolderEntry> FolderContents();
    int CreateFolder(const QString& path);
    int RemoveFolder(const QString& path);
    int DeleteFile(const QString& path);
    int Rename(const QString& from, const QString& to);
    // Sends a local file to a remote path, reporting `progress` meanwhile. A failed or cancelled
    // send leaves the file already at that path as it was.
    int SendFile(const QString& localPath, const QString& remotePath);

    // Runs a job of several steps on the session, off this thread, in one go (the upload run's
    // loop); its result updates the state and the last reply like any operation.
    int Run(std::function<FtpResult(FtpSession&)> operation);
    // A progress function for such jobs: it reports through `progress`, on this thread.
    FtpSession::ProgressFn ForwardProgress() { return m_client.ForwardProgress(); }

    // The server's last reply, and the number of the last failure (0 after a success).
    QString LastResponse() const { return m_lastResponse; }
    int LastError() const { return m_lastError; }

signals:
    void progress(const kestrane::TransferProgress& progress);

private:
    FtpSettings m_settings;
    FtpClient m_client;
    int m_state = 0;
    int m_lastError = 0;
    QString m_lastResponse;
};

// Sets the connection values from a profile and connects; true when logged in.
bool ConnectFTP(FtpControl& control, const ConnectionProfile& profile = CurrentProfile());
// Ends a transfer in progress, then disconnects.
void DisConnectFTP(FtpControl& control);

// The engine's settings for a profile.
FtpSettings SettingsOf(const ConnectionProfile& profile);

} // namespace kestrane
