#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A plain HTTP server on 127.0.0.1 serving a fresh temporary folder (Python's http.server),
// started by a test and stopped when the object goes away.
class TestHttpServer {
public:
    // `cutSuffix`: files whose path ends so are sent only half (see the fixture script).
    explicit TestHttpServer(QString cutSuffix = {});
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    bool Start(QString* error = nullptr);
    void Stop();
    QString RootPath() const { return m_dir.path(); }
    // "http://127.0.0.1:PORT", without a final "/".
    QString BaseUrl() const;

private:
    QString m_cut;
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};
