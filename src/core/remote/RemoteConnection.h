#pragma once

#include "remote/RemoteSession.h"

#include <QObject>
#include <QThread>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

namespace kestrane {

class RemoteJob;
class RemoteTask;

// The worker thread that carries one account's FTP session. Jobs started here run on it one
// at a time, in the order they were started; the session stays logged in from one job to the
// next. Destroying the connection cancels its jobs and waits for them.
class RemoteConnection : public QObject {
    Q_OBJECT
public:
    explicit RemoteConnection(QObject* parent = nullptr);
    ~RemoteConnection() override;

    // Takes effect with the next job; a change of server or account starts a new session.
    void SetSettings(const RemoteSettings& settings);
    const RemoteSettings& Settings() const { return m_settings; }

    // Queues the job. The job stays owned by the caller, who must keep it alive until it has
    // finished (destroying it cancels it and waits).
    void Start(RemoteJob* job);
    // Starts a job that then belongs to `owner` (deleted with it, which cancels and waits).
    template <typename Job> Job* Launch(Job* job, QObject* owner) {
        job->setParent(owner);
        Start(job);
        return job;
    }
    // The same for a job made of one function.
    RemoteTask*
    LaunchTask(std::function<RemoteResult(RemoteSession&, const RemoteSession::ProgressFn&)> work,
               QObject* owner);
    // Cancels every job queued or running.
    void CancelAll();
    // A job is queued or running.
    bool Busy() const { return m_pending > 0; }

    // After each job, what the session said last and whether it is still logged in.
    QString LastResponse() const { return m_lastResponse; }
    bool Connected() const { return m_connected; }
    // The session's current folder as the last job left it.
    QString CurrentFolder() const { return m_currentFolder; }

signals:
    void jobFinished(kestrane::RemoteJob* job);

protected:
    friend class RemoteJob;
    // On this thread, as a job finishes, or goes before it could tell it did.
    virtual void JobFinished(RemoteJob& job);
    void JobGone() { m_pending = std::max(0, m_pending - 1); }

private:
    RemoteSettings m_settings;
    bool m_settingsChanged = true;
    std::shared_ptr<RemoteSession> m_session;
    QThread m_thread;
    QObject* m_worker = nullptr;
    mutable std::mutex m_jobsLock;
    std::set<RemoteJob*> m_jobs; // queued or running
    int m_pending = 0;           // started and not yet finished
    QString m_lastResponse;
    bool m_connected = false;
    QString m_currentFolder = QStringLiteral("/");
};

} // namespace kestrane
