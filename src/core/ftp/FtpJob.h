#pragma once

#include "ftp/CancelToken.h"
#include "ftp/FtpSession.h"

#include <QObject>
#include <QPointer>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace kestrane {

class FtpConnection;

// Network work that a window starts and observes. A job owns its inputs (by value) and its
// cancel token; it runs on its connection's worker thread and reports its progress and its
// result by signals delivered on the thread it belongs to. Nothing waits for it with an event
// loop: whoever started it reacts to `finished`. A cancel wins whenever it comes, even before
// the job has started. Destroying a job that is still running cancels it and waits for the
// worker to let it go (a cancelled job ends within a second, whatever the server does): every
// concrete job calls `Stop` in its own destructor, because by the time this base's destructor
// runs, the members the worker uses are already gone.
class FtpJob : public QObject {
    Q_OBJECT
public:
    explicit FtpJob(QObject* parent = nullptr);
    ~FtpJob() override;

    void Cancel();
    bool IsCancelled() const { return m_token.IsCancelled(); }
    // Started and not yet finished.
    bool IsRunning() const;
    bool IsFinished() const { return m_finished; }
    // Blocks until the worker has let the job go (it finished, or will never run). For closing.
    void Wait();

    // Once `finished` was emitted: the outcome, what the server said last, and whether the
    // session was still logged in afterwards.
    const FtpResult& Result() const { return m_result; }
    const QString& LastResponse() const { return m_lastResponse; }
    bool ConnectedAfter() const { return m_connectedAfter; }
    const QString& CurrentFolderAfter() const { return m_currentFolder; }

signals:
    void progress(const kestrane::TransferProgress& progress);
    void finished(const kestrane::FtpResult& result);

protected:
    // The work, on the worker thread, with the connection's session (logged in or not) obeying
    // this job's cancel token. What a subclass gives beyond the result it keeps in members,
    // read on the job's thread once `finished` is emitted.
    virtual FtpResult Run(FtpSession& session) = 0;
    // For Run: reports through `progress` (the engine already reports at most 10 times a second).
    FtpSession::ProgressFn ProgressReporter();
    const CancelToken& Token() const { return m_token; }
    // On the job's thread, just before `finished` is emitted.
    virtual void BeforeFinished() {}
    // Cancels and waits for the worker to let the job go; first thing in a job's destructor.
    void Stop();

private:
    friend class FtpConnection;
    // Worker side.
    void Execute(FtpSession* session);
    void Release();
    // Job side.
    struct After {
        QString response;
        bool connected = false;
        QString currentFolder;
    };
    void Finish(const FtpResult& result, const After& after);

    CancelToken m_token;
    QPointer<FtpConnection> m_connection;
    mutable std::mutex m_lock;
    std::condition_variable m_releasedChanged;
    bool m_held = false; // the worker may still use the job
    bool m_finished = false;
    FtpResult m_result;
    QString m_lastResponse;
    bool m_connectedAfter = false;
    QString m_currentFolder;
};

// A job made of one function, for the single operations of the facades and the windows.
class FtpTask : public FtpJob {
    Q_OBJECT
public:
    using Work = std::function<FtpResult(FtpSession& session, const FtpSession::ProgressFn&)>;
    explicit FtpTask(Work work, QObject* parent = nullptr)
        : FtpJob(parent), m_work(std::move(work)) {}
    ~FtpTask() override { Stop(); }

protected:
    FtpResult Run(FtpSession& session) override { return m_work(session, ProgressReporter()); }

private:
    Work m_work;
};

} // namespace kestrane

Q_DECLARE_METATYPE(kestrane::TransferProgress)
Q_DECLARE_METATYPE(kestrane::FtpResult)
