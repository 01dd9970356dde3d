#include "remote/RemoteJob.h"

#include "app/LogCategories.h"
#include "remote/RemoteConnection.h"
#include "remote/RemoteResult.h"

namespace kestrane {

RemoteJob::RemoteJob(QObject* parent) : QObject(parent) {
    qRegisterMetaType<kestrane::TransferProgress>();
    qRegisterMetaType<kestrane::RemoteResult>();
}

RemoteJob::~RemoteJob() {
    Q_ASSERT_X(!IsRunning(), "~RemoteJob", "a job must call Stop() in its own destructor");
    Stop();
    // A job that goes before its end was told no longer counts as pending.
    if (m_connection && !m_finished)
        m_connection->JobGone();
}

void RemoteJob::Cancel() {
    m_token.Cancel();
}

void RemoteJob::Stop() {
    Cancel();
    Wait();
}

bool RemoteJob::IsRunning() const {
    std::lock_guard<std::mutex> locker(m_lock);
    return m_held;
}

void RemoteJob::Wait() {
    std::unique_lock<std::mutex> locker(m_lock);
    m_releasedChanged.wait(locker, [this] { return !m_held; });
}

RemoteSession::ProgressFn RemoteJob::ProgressReporter() {
    // Called on the worker while the job is held, so the job is alive; a report still queued
    // when the job goes is dropped with it.
    return [this](const TransferProgress& step) {
        QMetaObject::invokeMethod(
            this, [this, step] { emit progress(step); }, Qt::QueuedConnection);
    };
}

void RemoteJob::Execute(RemoteSession* session) {
    RemoteResult result;
    if (m_token.IsCancelled()) {
        // Cancelled before it started: nothing reaches the server.
        result = Failure(RemoteError::Cancelled);
    } else {
        // The transcript of this job alone: what a window offers to copy after a failure.
        session->GetTranscript().Clear();
        session->UseCancelToken(m_token);
        qCDebug(lcJobs) << "job started:" << metaObject()->className();
        result = Run(*session);
        qCDebug(lcJobs) << "job ended:" << metaObject()->className() << int(result.error)
                        << result.curlCode << result.reply;
        session->UseCancelToken(CancelToken()); // the session no longer wakes this job's waits
    }
    const QStringList transcript = session->GetTranscript().Lines();
    AppendToTraceFile(session->Settings().user + QLatin1Char('@') + session->Settings().host,
                      transcript);
    const After after{session->LastResponse(), session->IsConnected(), session->CurrentFolder(),
                      transcript};
    QMetaObject::invokeMethod(
        this, [this, result, after] { Finish(result, after); }, Qt::QueuedConnection);
}

void RemoteJob::Release() {
    std::lock_guard<std::mutex> locker(m_lock);
    m_held = false;
    m_releasedChanged.notify_all();
}

void RemoteJob::Finish(const RemoteResult& result, const After& after) {
    m_result = result;
    m_lastResponse = after.response;
    m_connectedAfter = after.connected;
    m_currentFolder = after.currentFolder;
    m_transcript = after.transcript;
    m_finished = true;
    BeforeFinished();
    if (m_connection)
        m_connection->JobFinished(*this);
    emit finished(m_result);
}

} // namespace kestrane
