#include "remote/RemoteConnection.h"

#include "remote/RemoteJob.h"
#include "remote/RemoteSessionFactory.h"

namespace kestrane {

RemoteConnection::RemoteConnection(QObject* parent) : QObject(parent), m_worker(new QObject) {
    m_thread.setObjectName(QStringLiteral("ftp"));
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

RemoteConnection::~RemoteConnection() {
    CancelAll();
    m_thread.quit();
    m_thread.wait();
    delete m_worker; // with the work still queued on it
    // Jobs still queued never run: let them go, so that nobody waits for them.
    std::set<RemoteJob*> left;
    {
        std::lock_guard<std::mutex> locker(m_jobsLock);
        left.swap(m_jobs);
    }
    for (RemoteJob* job : left)
        job->Release();
}

void RemoteConnection::SetSettings(const RemoteSettings& settings) {
    m_settingsChanged = m_settingsChanged || !SameAccount(settings, m_settings);
    m_settings = settings;
}

void RemoteConnection::Start(RemoteJob* job) {
    if (m_settingsChanged || !m_session) {
        m_session = MakeRemoteSession(m_settings);
        m_settingsChanged = false;
    }
    {
        std::lock_guard<std::mutex> jobLocker(job->m_lock);
        job->m_held = true;
    }
    job->m_connection = this;
    {
        std::lock_guard<std::mutex> locker(m_jobsLock);
        m_jobs.insert(job);
    }
    // The worker holds the session for the job's time; a job is alive until it is released.
    ++m_pending;
    QMetaObject::invokeMethod(
        m_worker,
        [this, job, session = m_session] {
            job->Execute(session.get());
            {
                std::lock_guard<std::mutex> locker(m_jobsLock);
                m_jobs.erase(job);
            }
            job->Release(); // from here on the job may go at any time
        },
        Qt::QueuedConnection);
}

RemoteTask* RemoteConnection::LaunchTask(
    std::function<RemoteResult(RemoteSession&, const RemoteSession::ProgressFn&)> work,
    QObject* owner) {
    return Launch(new RemoteTask(std::move(work)), owner);
}

void RemoteConnection::CancelAll() {
    std::lock_guard<std::mutex> locker(m_jobsLock);
    for (RemoteJob* job : m_jobs)
        job->Cancel();
}

void RemoteConnection::JobFinished(RemoteJob& job) {
    m_pending = std::max(0, m_pending - 1);
    m_lastResponse = job.LastResponse();
    m_connected = job.ConnectedAfter();
    m_currentFolder = job.CurrentFolderAfter();
    emit jobFinished(&job);
}

} // namespace kestrane
