/*
 * Runs the fixture script http_server.py under /usr/bin/python3 as a child process that serves
 * RootPath(). Start learns the port from a "READY <port>" line on the script's standard output,
 * and Stop or the destructor ends the process. Until Start succeeds, m_port stays 0.
 */
#include "TestHttpServer.h"

#include <QDir>

TestHttpServer::TestHttpServer(QString cutSuffix) : m_cut(std::move(cutSuffix)) {}

TestHttpServer::~TestHttpServer() {
    Stop();
}

bool TestHttpServer::Start(QString* error) {
    // Prefixes the reason, then stops any half-started process so that a failed Start leaves
    // nothing running.
    const auto failed = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("http.server: ") + why;
        Stop();
        return false;
    };
    // Script errors reach the test's own stderr, while stdout is kept for the READY line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{
        QDir(QStringLiteral(KESTRANE_FIXTURES_DIR)).filePath(QStringLiteral("http_server.py")),
        RootPath()};
    if (!m_cut.isEmpty())
        arguments << QStringLiteral("--cut") << m_cut;
    m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!m_process.waitForStarted(10000))
        return failed(QStringLiteral("cannot run /usr/bin/python3"));
    // Keeps reading while data arrives within 10 s or whole lines are still buffered, and skips
    // other lines. For example, "READY 8123" gives mid(6) = "8123", so the port is 8123.
    while (m_process.waitForReadyRead(10000) || m_process.canReadLine()) {
        if (!m_process.canReadLine())
            continue;
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        if (line.startsWith(QLatin1String("READY "))) {
            m_port = quint16(line.mid(6).toUInt());
            return true;
        }
    }
    return failed(QStringLiteral("did not start"));
}

// Does nothing once the process has ended, so a second call or the destructor after a failed Start
// changes nothing.
void TestHttpServer::Stop() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString TestHttpServer::BaseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}
