#pragma once

#include "remote/CancelToken.h"
#include "remote/RemoteSession.h"

#include <QObject>
#include <QPointer>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace kestrane {

class RemoteConnection;

// Network work that a window starts and observes. A job owns its inputs (by value) and its
// cancel token; it runs on its connection's worker thread and reports its progress and its
// result by signals delivered on the thread it belongs to. Nothing waits for it with an event
// loop: whoever started it reacts to `finished`. A cancel wins whenever it comes, even before
// the job has started. Destroying a job that is still running cancels it and waits for the
// worker to let it go (a cancelled job ends within a second, whatever the server does): every
// concrete job calls `Stop` in its own destructor, because by the time this base's destructor
// runs, the members the worker uses are already gone.
class RemoteJob : public QObject {
    Q_OBJECT
public:
    explicit RemoteJob(QObject* parent = nullptr);
    ~RemoteJob() override;

    void Cancel();
    bool IsCancelled() const { return m_token.IsCancelled(); }
    // Started and not yet finished.
    bool IsRunning() const;
    bool IsFinished() const { return m_finished; }
    // Blocks until the worker has let the job go (it finished, or will never run). For closing.
    void Wait();

    // Once `finished` was emitted: the outcome, what the server said last, and whether the
    // session was still logged in afterwards.
    const RemoteResult& Result() const { return m_result; }
    const QString& LastResponse() const { return m_lastResponse; }
    bool ConnectedAfter() const { return m_connectedAfter; }
    const QString& CurrentFolderAfter() const { return m_currentFolder; }
    // What was said with the server during the job (secrets masked), one line per entry.
    const QStringList& Transcript() const { return m_transcript; }
    QString TranscriptText() const { return m_transcript.join(QLatin1Char('\n')); }

signals:
    void progress(const kestrane::TransferProgress& progress);
    void finished(const kestrane::RemoteResult& result);

protected:
    // The work, on the worker thread, with the connection's session (logged in or not) obeying
    // this job's cancel token. What a subclass gives beyond the result it keeps in members,
    // read on the job's thread once `finished` is emitted.
    virtual RemoteResult Run(RemoteSession& session) = 0;
    // For Run: reports through `progress` (the engine already reports at most 10 times a second).
    RemoteSession::ProgressFn ProgressReporter();
    const CancelToken& Token() const { return m_token; }
    // On the job's thread, just before `finished` is emitted.
    virtual void BeforeFinished() {}
    // Cancels and waits for the worker to let the job go; first thing in a job's destructor.
    void Stop();

private:
    friend class RemoteConnection;
    // Worker side.
    void Execute(RemoteSession* session);
    void Release();
    // Job side.
    struct After {
        QString response;
        bool connected = false;
        QString currentFolder;
        QStringList transcript;
    };
    void Finish(const RemoteResult& result, const After& after);

    CancelToken m_token;
    QPointer<RemoteConnection> m_connection;
    mutable std::mutex m_lock;
    std::condition_variable m_releasedChanged;
    bool m_held = false; // the worker may still use the job
    bool m_finished = false;
    RemoteResult m_result;
    QString m_lastResponse;
    bool m_connectedAfter = false;
    QString m_currentFolder;
    QStringList m_transcript;
};

// A job made of one function, for the single operations of the facades and the windows.
class RemoteTask : public RemoteJob {
    Q_OBJECT
public:
    using Work =
        std::function<RemoteResult(RemoteSession& session, const RemoteSession::ProgressFn&)>;
    explicit RemoteTask(Work work, QObject* parent = nullptr)
        : RemoteJob(parent), m_work(std::move(work)) {}
    ~RemoteTask() override { Stop(); }

protected:
    RemoteResult Run(RemoteSession& session) override {
        return m_work(session, ProgressReporter());
    }

private:
    Work m_work;
};

} // namespace kestrane
