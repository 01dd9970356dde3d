#pragma once

#include "profiles/ConnectionProfile.h"
#include "remote/RemoteConnection.h"
#include "remote/RemoteJob.h"
#include "remote/RemoteJobs.h"

namespace kestrane {

// The connection that carries the upload run and the browser's folder and file commands:
// connection values set one by one, a state (0 not connected, 2 connected and idle, 1 busy)
// and operations that each start a job. A job started here belongs to `owner` (deleted with
// it, which cancels and waits); its `finished` signal carries the error number (0 = success)
// and the control's state and last reply follow each job.
class FtpControl : public RemoteConnection {
    Q_OBJECT
public:
    explicit FtpControl(QObject* parent = nullptr) : RemoteConnection(parent) {}

    void SetServer(const QString& host);
    void SetPort(int port);
    void SetUserName(const QString& user);
    void SetPassword(const QString& password);
    void SetPassive(bool passive);
    // Time limits (seconds) of the connection and of a stalled reply or transfer.
    void SetTimeouts(int connectSeconds, int stallSeconds);

    int State() const;
    // Ends the jobs queued and running.
    void Abort() { CancelAll(); }
    // The number of the last job's failure (0 after a success): libcurl's code when it came
    // from libcurl, otherwise 1000 and the error's rank.
    int LastError() const { return m_lastError; }

    RemoteTask* Connect(QObject* owner);
    RemoteTask* Disconnect(QObject* owner);
    RemoteTask* ChangeFolder(const QString& path, QObject* owner);
    ListJob* FolderContents(const QString& folder, QObject* owner);
    RemoteTask* CreateFolder(const QString& path, QObject* owner);
    RemoteTask* RemoveFolder(const QString& path, QObject* owner);
    RemoteTask* DeleteFile(const QString& path, QObject* owner);
    RemoteTask* Rename(const QString& from, const QString& to, QObject* owner);
    // Sends a local file to a remote path, reporting the job's `progress`. A failed or
    // cancelled send leaves the file already at that path as it was.
    RemoteTask* SendFile(const QString& localPath, const QString& remotePath, QObject* owner);

protected:
    void JobFinished(RemoteJob& job) override;

private:
    RemoteSettings Changed(const std::function<void(RemoteSettings&)>& change) const;

    int m_lastError = 0;
};

// The engine's settings for a profile.
RemoteSettings SettingsOf(const ConnectionProfile& profile);
// Sets the connection values from a profile and starts a connection job.
RemoteTask* ConnectFTP(FtpControl& control, const ConnectionProfile& profile, QObject* owner);
// Ends the jobs in progress, then disconnects.
RemoteTask* DisConnectFTP(FtpControl& control, QObject* owner);

} // namespace kestrane
