// FTP over TLS against vsftpd with a certificate of its own: nothing secret leaves before the
// certificate is trusted, a trusted one carries a whole session (data connections included),
// a changed one is refused, and a server without TLS is never spoken to in clear.
#include "FileBytes.h"
#include "TestFtpServer.h"
#include "remote/RemoteSession.h"
#include "remote/RemoteSessionFactory.h"

#include <QBuffer>
#include <QtTest>
#include <curl/curl.h>

using namespace kestrane;
using namespace Qt::StringLiterals;

class TestSecureFtp : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestFtpServer> m_explicit;
    std::unique_ptr<TestFtpServer> m_implicit;

    TestFtpServer* ServerOf(const QString& mode) {
        return mode == u"implicit"_s ? m_implicit.get() : m_explicit.get();
    }

    // No login was tried: neither the exchange nor the server (since `logFrom` characters of
    // its log) heard a name or a password.
    static void NothingSecretSent(RemoteSession& session, const TestFtpServer& server,
                                  qsizetype logFrom) {
        const QString exchange = session.GetTranscript().Text();
        QVERIFY2(!exchange.contains(u"> USER"_s) && !exchange.contains(u"> PASS"_s),
                 qPrintable(exchange));
        QVERIFY(!exchange.contains(server.Password()));
        const QString log = server.ProtocolLog().mid(logFrom);
        QVERIFY2(!log.contains(u"\"USER"_s) && !log.contains(u"\"PASS"_s), qPrintable(log));
    }

private slots:
    void initTestCase() {
        curl_global_init(CURL_GLOBAL_ALL);
        if (!TestFtpServer::Available(TestFtpServer::Kind::Vsftpd))
            QSKIP("vsftpd needs root");
        m_explicit = std::make_unique<TestFtpServer>(TestFtpServer::Kind::Vsftpd,
                                                     QStringList{u"--tls"_s, u"explicit"_s});
        m_implicit = std::make_unique<TestFtpServer>(TestFtpServer::Kind::Vsftpd,
                                                     QStringList{u"--tls"_s, u"implicit"_s});
        QString error;
        QVERIFY2(m_explicit->Start(&error), qPrintable(error));
        QVERIFY2(m_implicit->Start(&error), qPrintable(error));
        QVERIFY(!m_explicit->CertificateFingerprint().isEmpty());
    }
    void cleanupTestCase() { curl_global_cleanup(); }

    void modes_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("explicit") << u"explicit"_s;
        QTest::newRow("implicit") << u"implicit"_s;
    }

    // A certificate the system cannot vouch for (self-signed, made for another name) stops the
    // connection before the login, and the message shows what to decide on.
    void unverifiedCertificateStopsBeforeTheLogin_data() { modes_data(); }
    void unverifiedCertificateStopsBeforeTheLogin() {
        QFETCH(QString, mode);
        TestFtpServer& server = *ServerOf(mode);
        const qsizetype logFrom = server.ProtocolLog().size();
        auto session = MakeRemoteSession(server.Settings());
        const RemoteResult result = session->Connect();
        QCOMPARE(result.error, RemoteError::Tls);
        QVERIFY2(result.message.contains(server.CertificateFingerprint()),
                 qPrintable(result.message));
        QVERIFY(result.message.contains(u"signé par le serveur lui-même"_s));
        QVERIFY(result.message.contains(u"kestrane-test.invalid"_s));
        static const QRegularExpression dates(
            uR"(Valable du \d\d/\d\d/\d{4} \d\d:\d\d UTC au \d\d/\d\d/\d{4})"_s);
        QVERIFY2(dates.match(result.message).hasMatch(), qPrintable(result.message));
        NothingSecretSent(*session, server, logFrom);
    }

    // Trusted by its fingerprint, the certificate carries a whole session: listings, a safe
    // send replacing a file, a download, over data connections that reuse the TLS session.
    void trustedCertificateCarriesTheSession_data() { modes_data(); }
    void trustedCertificateCarriesTheSession() {
        QFETCH(QString, mode);
        TestFtpServer& server = *ServerOf(mode);
        RemoteSettings settings = server.Settings();
        settings.pinnedFingerprint = server.CertificateFingerprint();
        auto session = MakeRemoteSession(settings);
        const RemoteResult login = session->Connect();
        QVERIFY2(login.Ok(), qPrintable(login.message));
        const QString folder = u"/tls-"_s + mode;
        QVERIFY(session->MakeFolder(folder).Ok());
        for (const QByteArray& bytes : {QByteArray("ancien"), QByteArray(300 * 1024, 'n')}) {
            QBuffer source;
            source.setData(bytes);
            QVERIFY(source.open(QIODevice::ReadOnly));
            const RemoteResult sent =
                session->Upload(source, bytes.size(), folder + u"/page.html"_s, {});
            QVERIFY2(sent.Ok(), qPrintable(sent.message));
        }
        RemoteEntries entries;
        QVERIFY(session->List(folder, entries).Ok());
        QCOMPARE(entries.size(), 1);
        QByteArray received;
        QVERIFY(session
                    ->Download(folder + u"/page.html"_s,
                               [&](const char* data, qsizetype size) {
                                   received.append(data, size);
                                   return true;
                               },
                               {})
                    .Ok());
        QCOMPARE(received, QByteArray(300 * 1024, 'n'));
        QVERIFY(!session->GetTranscript().Text().contains(server.Password()));
        QVERIFY(session->GetTranscript().Text().contains(u"> PASS ****"_s));
    }

    // The certificate trusted, a wrong password is refused as over plain FTP, and never shown.
    void wrongPasswordOverTls_data() { modes_data(); }
    void wrongPasswordOverTls() {
        QFETCH(QString, mode);
        TestFtpServer& server = *ServerOf(mode);
        RemoteSettings settings = server.Settings();
        settings.pinnedFingerprint = server.CertificateFingerprint();
        settings.password = u"faux-Secret-42"_s;
        auto session = MakeRemoteSession(settings);
        const RemoteResult result = session->Connect();
        QCOMPARE(result.error, RemoteError::LoginRefused);
        QVERIFY2(result.message.contains(u"530"_s), qPrintable(result.message));
        QVERIFY(!session->GetTranscript().Text().contains(settings.password));
    }

    // A trusted certificate that is no longer the one shown: refused with the warning, before
    // the login.
    void changedCertificateIsRefused_data() { modes_data(); }
    void changedCertificateIsRefused() {
        QFETCH(QString, mode);
        TestFtpServer& server = *ServerOf(mode);
        RemoteSettings settings = server.Settings();
        settings.pinnedFingerprint = QStringList(32, u"AB"_s).join(u':');
        const qsizetype logFrom = server.ProtocolLog().size();
        auto session = MakeRemoteSession(settings);
        const RemoteResult result = session->Connect();
        QCOMPARE(result.error, RemoteError::Tls);
        QVERIFY2(result.message.contains(u"peut-être interceptée"_s), qPrintable(result.message));
        NothingSecretSent(*session, server, logFrom);
    }

    // A server that does not speak TLS: the explicit-TLS profile stops at its refusal and
    // never logs in in clear.
    void noFallBackToClearText() {
        TestFtpServer plain(TestFtpServer::Kind::Pyftpdlib);
        QString error;
        QVERIFY2(plain.Start(&error), qPrintable(error));
        RemoteSettings settings = plain.Settings();
        settings.protocol = RemoteProtocol::FtpExplicitTls;
        auto session = MakeRemoteSession(settings);
        const RemoteResult result = session->Connect();
        QCOMPARE(result.error, RemoteError::Tls);
        QVERIFY2(result.message.contains(u"rien n'a été envoyé en clair"_s),
                 qPrintable(result.message));
        const QString exchange = session->GetTranscript().Text();
        QVERIFY2(exchange.contains(u"> AUTH TLS"_s), qPrintable(exchange));
        QVERIFY(!exchange.contains(u"> USER"_s) && !exchange.contains(u"> PASS"_s));
    }
};

QTEST_MAIN(TestSecureFtp)
#include "tst_secureftp.moc"
