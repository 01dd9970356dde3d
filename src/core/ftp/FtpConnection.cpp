#include "ftp/FtpConnection.h"

#include "ftp/FtpJob.h"

namespace kestrane {

bool SameAccount(const FtpSettings& a, const FtpSettings& b) {
    return a.host == b.host && a.port == b.port && a.user == b.user && a.password == b.password &&
           a.passive == b.passive && a.protocol == b.protocol &&
           a.connectTimeoutSeconds == b.connectTimeoutSeconds &&
           a.stallTimeoutSeconds == b.stallTimeoutSeconds;
}

FtpConnection::FtpConnection(QObject* parent) : QObject(parent), m_worker(new QObject) {
    m_thread.setObjectName(QStringLiteral("ftp"));
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

FtpConnection::~FtpConnection() {
    CancelAll();
    m_thread.quit();
    m_thread.wait();
    delete m_worker; // with the work still queued on it
    // Jobs still queued never run: let them go, so that nobody waits for them.
    std::set<FtpJob*> left;
    {
        std::lock_guard<std::mutex> locker(m_jobsLock);
        left.swap(m_jobs);
    }
    for (FtpJob* job : left)
        job->Release();
}

void FtpConnection::SetSettings(const FtpSettings& settings) {
    m_settingsChanged = m_settingsChanged || !SameAccount(settings, m_settings);
    m_settings = settings;
}

void FtpConnection::Start(FtpJob* job) {
    if (m_settingsChanged || !m_session) {
        m_session = std::make_shared<FtpSession>(m_settings);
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

FtpTask*
FtpConnection::LaunchTask(std::function<FtpResult(FtpSession&, const FtpSession::ProgressFn&)> work,
                          QObject* owner) {
    return Launch(new FtpTask(std::move(work)), owner);
}

void FtpConnection::CancelAll() {
    std::lock_guard<std::mutex> locker(m_jobsLock);
    for (FtpJob* job : m_jobs)
        job->Cancel();
}

void FtpConnection::JobFinished(FtpJob& job) {
    m_pending = std::max(0, m_pending - 1);
    m_lastResponse = job.LastResponse();
    m_connected = job.ConnectedAfter();
    m_currentFolder = job.CurrentFolderAfter();
    emit jobFinished(&job);
}

} // namespace kestrane
