#pragma once

#include "profiles/ConnectionProfile.h"
#include "remote/RemoteConnection.h"
#include "remote/RemoteJobs.h"

namespace kestrane {

// Whether the engine that reaches servers is there. There is no network probe: the connection
// itself tells the rest.
bool InternetAvailable();

// The connection that carries the connection test, the reading of the site tree, the choice of
// a destination and the single-file transfers. "Open" means the engine is ready; "connected"
// means logged in to the server (`HasConnection`, as the last job left it). Each operation
// starts a job owned by `owner` (deleted with it, which cancels and waits) and returns it.
class InternetSession : public RemoteConnection {
    Q_OBJECT
public:
    explicit InternetSession(QObject* parent = nullptr) : RemoteConnection(parent) {}

    bool OpenInternet();
    void CloseInternet();
    bool IsOpen() const { return m_open; }

    // Logs in; the job fails when the server cannot be reached or refuses the login.
    RemoteTask* Connect(const RemoteSettings& settings, QObject* owner);
    bool HasConnection() const { return Connected(); }
    RemoteTask* CloseConnection(QObject* owner);
    // Checks that the connection still answers, and connects again when it does not.
    RemoteTask* EnsureConnection(QObject* owner);

    // The current folder as the last job left it, without a trailing "/"; empty at the top.
    QString CurrentFtpDir() const;
    RemoteTask* ChangeFolder(const QString& path, QObject* owner);
    ListJob* ListFolder(const QString& folder, QObject* owner);
    FileInfoJob* FileSize(const QString& path, QObject* owner);
    // Single-file transfers; each first checks the connection and logs in again when it dropped
    // (the user may have left the browser alone for a while). `record` runs on the worker once
    // the transfer succeeded, even when the window that asked is closing: the journal entry.
    using Record = std::function<void()>;
    RemoteTask* ReceiveFile(const QString& remotePath, const QString& localPath, QObject* owner,
                            RemoteSession::LocalCopy kind = RemoteSession::LocalCopy::Kept,
                            Record record = {});
    RemoteTask* SendFile(const QString& localPath, const QString& remotePath, QObject* owner,
                         Record record = {});
    ReadFileJob* ReadFile(const QString& remotePath, QObject* owner);
    RemoteTask* WriteFile(const QString& remotePath, const QByteArray& contents, QObject* owner);

    // Time limits of the connection and of a stalled reply or transfer, for the next session.
    void SetTimeouts(int connectSeconds, int stallSeconds);

private:
    bool m_open = false;
};

} // namespace kestrane
