#include "ftp/FtpClient.h"

#include <QMutexLocker>
#include <QPointer>

namespace kestrane {

FtpClient::FtpClient(QObject* parent) : QObject(parent), m_worker(new QObject) {
    qRegisterMetaType<kestrane::TransferProgress>();
    m_thread.setObjectName(QStringLiteral("ftp"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

FtpClient::~FtpClient() {
    m_closing = true;
    Cancel();
    m_thread.quit();
    m_thread.wait();
}

void FtpClient::SetSettings(const FtpSettings& settings) {
    const bool sameAccount =
        settings.host == m_settings.host && settings.port == m_settings.port &&
        settings.user == m_settings.user && settings.password == m_settings.password &&
        settings.passive == m_settings.passive && settings.protocol == m_settings.protocol;
    m_settings = settings;
    m_settingsChanged = m_settingsChanged || !sameAccount;
}

// Called on the worker thread: the session of the current settings.
std::shared_ptr<FtpSession> FtpClient::SessionForJob() {
    QMutexLocker locker(&m_sessionLock);
    return m_session;
}

void FtpClient::Post(std::function<void(FtpSession&)> job, QObject* context,
                     std::function<void()> done) {
    std::shared_ptr<FtpSession> session;
    {
        QMutexLocker locker(&m_sessionLock);
        if (m_settingsChanged || !m_session) {
            m_session = std::make_shared<FtpSession>(m_settings);
            m_settingsChanged = false;
        }
        session = m_session;
    }
    ++m_pending;
    // The outcome comes back to this thread, where the context is checked: a context gone by
    // then (a closed window) never hears of it.
    QPointer<QObject> target(context);
    QMetaObject::invokeMethod(
        m_worker,
        [this, target, session, job = std::move(job), done = std::move(done)] {
            if (!m_closing)
                job(*session);
            QMetaObject::invokeMethod(
                this,
                [this, target, done] {
                    --m_pending;
                    if (target)
                        done();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

FtpSession::ProgressFn FtpClient::ForwardProgress() {
    // The client outlives every job (its destructor waits for the worker), and a queued call to
    // a client already gone is dropped by Qt.
    return [this](const TransferProgress& step) {
        QMetaObject::invokeMethod(
            this, [this, step] { emit progress(step); }, Qt::QueuedConnection);
    };
}

void FtpClient::Cancel() {
    QMutexLocker locker(&m_sessionLock);
    if (m_session)
        m_session->RequestCancel();
}

} // namespace kestrane
