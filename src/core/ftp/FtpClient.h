#pragma once

#include "ftp/FtpSession.h"

#include <QEventLoop>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

namespace kestrane {

// Runs FTP operations on a worker thread that owns one session, so that no window waits on the
// network. `Call` keeps the caller's event loop running until the operation is done; `Post`
// returns at once and hands the outcome to a context object, dropped if it is gone by then.
class FtpClient : public QObject {
    Q_OBJECT
public:
    explicit FtpClient(QObject* parent = nullptr);
    ~FtpClient() override;

    // Takes effect with the next operation; a change of server or account starts a new session.
    void SetSettings(const FtpSettings& settings);
    const FtpSettings& Settings() const { return m_settings; }

    template <typename Result> Result Call(std::function<Result(FtpSession&)> job) {
        auto result = std::make_shared<Result>();
        QEventLoop loop;
        Post([job, result](FtpSession& session) { *result = job(session); }, &loop,
             [&loop] { loop.quit(); });
        loop.exec();
        return *result;
    }
    void Post(std::function<void(FtpSession&)> job, QObject* context, std::function<void()> done);

    // One operation's result with what the session said and whether it is still logged in.
    struct Outcome {
        FtpResult result;
        QString response;
        bool connected = false;
    };
    // Runs one operation with `Call` and gathers its outcome.
    Outcome Run(std::function<FtpResult(FtpSession&)> operation) {
        return Call<Outcome>([operation](FtpSession& session) {
            Outcome done;
            done.result = operation(session);
            done.response = session.LastResponse();
            done.connected = session.IsConnected();
            return done;
        });
    }

    // A progress function for jobs: it reports through the `progress` signal, on this thread.
    FtpSession::ProgressFn ForwardProgress();

    // Ends the operation in progress (from this thread, at any time).
    void Cancel();
    bool Busy() const { return m_pending > 0; }

signals:
    void progress(const kestrane::TransferProgress& progress);

private:
    std::shared_ptr<FtpSession> SessionForJob();

    FtpSettings m_settings;
    bool m_settingsChanged = true;
    QThread m_thread;
    QObject* m_worker = nullptr;
    QMutex m_sessionLock;
    std::shared_ptr<FtpSession> m_session;
    std::atomic<int> m_pending{0};
    std::atomic<bool> m_closing{false};
};

} // namespace kestrane

Q_DECLARE_METATYPE(kestrane::TransferProgress)
