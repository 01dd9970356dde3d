// The connection test window: its lines for a success, a refused login and a closed port.
#include "TestDataFolder.h"
#include "TestFtpServer.h"
#include "profiles/TestConnect.h"
#include "remote/TrustStore.h"
#include "ui/MessageBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QtTest>
#include <curl/curl.h>

using namespace kestrane;
using namespace Qt::StringLiterals;

class TestTestConnect : public QObject {
    Q_OBJECT
private:
    TestFtpServer m_server{TestFtpServer::Kind::Pyftpdlib};

    // Runs the test window on `settings`; its text, whether it succeeded, whether the close
    // button was disabled before the end and whether a result picture shows.
    struct Outcome {
        QString text;
        bool succeeded = false;
        bool closeDisabledWhileRunning = false;
        bool picture = false;
    };
    Outcome Run(const RemoteSettings& settings) {
        Outcome outcome;
        TestConnect window(settings);
        auto* close = window.findChild<QPushButton*>(u"Bouton"_s);
        outcome.closeDisabledWhileRunning = !close->isEnabled();
        window.show();
        if (!QTest::qWaitFor([&] { return close->isEnabled(); }, 20000))
            return outcome;
        outcome.text = window.Text();
        outcome.succeeded = window.Succeeded();
        outcome.picture = !window.findChild<QLabel*>(u"ImgT"_s)->pixmap().isNull();
        return outcome;
    }

private slots:
    void initTestCase() {
        curl_global_init(CURL_GLOBAL_ALL);
        QString error;
        QVERIFY2(m_server.Start(&error), qPrintable(error));
    }

    void lines_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("closedPort");
        QTest::addColumn<QString>("portText"); // empty: the server's
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("success");
        const QString start =
            u"Connexion à internet ...\nConnecté à internet.\n\nConnexion au site '127.0.0.1' (FTP) ...\n"_s;
        QTest::newRow("success")
            << m_server.Password() << false << QString()
            << start +
                   u"Connecté au site.\nLa connexion n'est pas chiffrée : le mot de passe et les "
                   "fichiers passent en clair.\n\n --> Le test de connexion a réussi."_s
            << true;
        // A failure says why: the server's reply, or what went wrong when none came.
        QTest::newRow("wrong password")
            << u"faux"_s << false << QString()
            << start + u"Connexion au site impossible.\n530 Authentication failed.\n\n --> Le "
                       "test de connexion a échoué"_s
            << false;
        QTest::newRow("closed port")
            << m_server.Password() << true << QString()
            << start + u"Connexion au site impossible.\nLe serveur ne répond pas.\n\n --> Le test "
                       "de connexion a échoué"_s
            << false;
        // Not a port: refused before any attempt, instead of trying 70000 - 65536.
        const QString refused = u"Connexion à internet ...\nConnecté à internet.\n\nLe port FTP %1 "
                                "n'est pas valable : un port va de 0 à 65535 (0 pour le port "
                                "habituel).\n\n --> Le test de connexion a échoué"_s;
        QTest::newRow("port beyond 65535")
            << m_server.Password() << false << u"70000"_s << refused.arg(70000) << false;
        QTest::newRow("negative port")
            << m_server.Password() << false << u"-21"_s << refused.arg(-21) << false;
    }
    void lines() {
        QFETCH(QString, password);
        QFETCH(bool, closedPort);
        QFETCH(QString, portText);
        QFETCH(QString, expected);
        QFETCH(bool, success);
        quint16 port = m_server.Port();
        if (closedPort) {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort(); // free again once the probe closes
        }
        const RemoteSettings settings = TestConnect::SettingsFromEditor(
            u"127.0.0.1"_s, m_server.User(), password,
            portText.isEmpty() ? QString::number(port) : portText, true);
        const Outcome outcome = Run(settings);
        QCOMPARE(outcome.text, expected);
        QCOMPARE(outcome.succeeded, success);
        QVERIFY(outcome.closeDisabledWhileRunning);
        QVERIFY(outcome.picture);
    }

    // The exchange shows under the steps, the password masked wherever it would appear, and the
    // copy button takes both.
    void exchangeShownWithoutThePassword() {
        const QString password = u"faux-Secret-42"_s;
        TestConnect window(TestConnect::SettingsFromEditor(
            u"127.0.0.1"_s, m_server.User(), password, QString::number(m_server.Port()), true));
        auto* close = window.findChild<QPushButton*>(u"Bouton"_s);
        window.show();
        QVERIFY(QTest::qWaitFor([&] { return close->isEnabled(); }, 20000));
        const QString exchange = window.Exchange();
        QVERIFY2(exchange.contains(u"> USER "_s + m_server.User()), qPrintable(exchange));
        QVERIFY2(exchange.contains(u"> PASS ****"_s), qPrintable(exchange));
        QVERIFY2(exchange.contains(u"< 530"_s), qPrintable(exchange));
        QVERIFY(!exchange.contains(password));
        auto* copy = window.findChild<QPushButton*>(u"CopyDetail"_s);
        QVERIFY(copy && copy->isVisible());
        QTest::mouseClick(copy, Qt::LeftButton);
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY(copied.startsWith(window.Text()));
        QVERIFY(copied.contains(u"> PASS ****"_s));
        QVERIFY(!copied.contains(password));
    }

    // A certificate the system cannot vouch for: the question comes before any password, and
    // its answer holds: refused (no login tried), once (asked again next time), for good (never
    // asked again), then a changed certificate refused with the warning.
    void trustQuestion() {
        if (!TestFtpServer::Available(TestFtpServer::Kind::Vsftpd))
            QSKIP("vsftpd needs root");
        const auto data = UseFreshDataFolder(false);
        ForgetThisRunsTrust();
        TestFtpServer secure(TestFtpServer::Kind::Vsftpd, {u"--tls"_s, u"explicit"_s});
        QString error;
        QVERIFY2(secure.Start(&error), qPrintable(error));
        const auto run = [&](int answer, bool expectQuestion) {
            MessageBoxHook hook;
            hook.SetNextAnswer(answer);
            const Outcome outcome = Run(TestConnect::SettingsFromEditor(
                u"127.0.0.1"_s, secure.User(), secure.Password(), QString::number(secure.Port()),
                true, RemoteProtocol::FtpExplicitTls));
            const bool asked = !hook.Messages().isEmpty();
            [&] {
                QCOMPARE(asked, expectQuestion);
                if (asked) {
                    QVERIFY(hook.Messages()[0].style & MsgStyle::kTrustButtons);
                    QVERIFY(hook.Messages()[0].text.contains(secure.CertificateFingerprint()));
                }
            }();
            return std::make_pair(outcome, asked ? hook.Messages()[0].text : QString());
        };
        const qsizetype before = secure.ProtocolLog().size();
        auto [refused, question] = run(MsgResult::kCancel, true);
        QVERIFY(!refused.succeeded);
        QVERIFY(question.contains(u"signé par le serveur lui-même"_s));
        QVERIFY(!secure.ProtocolLog().mid(before).contains(u"\"PASS"_s));
        QVERIFY(!QFile::exists(TrustFilePath()));

        QVERIFY(run(MsgResult::kNo, true).first.succeeded); // once
        QVERIFY(!QFile::exists(TrustFilePath()));
        ForgetThisRunsTrust();                                 // as after a restart
        QVERIFY(run(MsgResult::kYes, true).first.succeeded);   // for good
        auto [trusted, none] = run(MsgResult::kCancel, false); // no question any more
        QVERIFY(trusted.succeeded);
        QVERIFY(trusted.text.contains(u"La connexion est chiffrée."_s));

        // The trusted certificate is no longer the one shown.
        QVERIFY(TrustForGood(u"127.0.0.1"_s, secure.Port(), QStringList(32, u"AB"_s).join(u':')));
        const qsizetype beforeChange = secure.ProtocolLog().size();
        auto [changed, warning] = run(MsgResult::kCancel, true);
        QVERIFY(!changed.succeeded);
        QVERIFY2(warning.startsWith(u"ATTENTION"_s), qPrintable(warning));
        QVERIFY(!secure.ProtocolLog().mid(beforeChange).contains(u"\"PASS"_s));
    }

    // SFTP, its host key trusted: the right password logs in over an encrypted connection, a
    // wrong one is told in French, and the exchange never holds it.
    void sftpLogin() {
        if (!TestFtpServer::Available(TestFtpServer::Kind::Sshd))
            QSKIP("sshd needs root");
        TestFtpServer sshd(TestFtpServer::Kind::Sshd);
        QString error;
        QVERIFY2(sshd.Start(&error), qPrintable(error));
        TrustForThisRun(sshd.Host(), sshd.Port(), sshd.HostKeyFingerprint());
        for (const QString& password : {sshd.Password(), u"faux-Secret-42"_s}) {
            MessageBoxHook hook;
            TestConnect window(TestConnect::SettingsFromEditor(
                u"127.0.0.1"_s, sshd.User(), password, QString::number(sshd.Port()), true,
                RemoteProtocol::Sftp));
            auto* close = window.findChild<QPushButton*>(u"Bouton"_s);
            window.show();
            QVERIFY(QTest::qWaitFor([&] { return close->isEnabled(); }, 20000));
            const bool right = password == sshd.Password();
            QVERIFY2(window.Text().contains(u"La connexion est chiffrée."_s) == right,
                     qPrintable(window.Text()));
            QVERIFY2(window.Text().contains(u"refusé l'identification"_s) != right,
                     qPrintable(window.Text()));
            QVERIFY(!window.Exchange().contains(password));
            QVERIFY(hook.Messages().isEmpty());
        }
        ForgetThisRunsTrust();
    }

    // A server that accepts and never answers: the close box and Esc end the attempt within a
    // second instead of waiting for the thirty-second time limit.
    void silentServerCanBeLeft_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Esc") << true;
        QTest::newRow("close box") << false;
    }
    void silentServerCanBeLeft() {
        QFETCH(bool, escape);
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        TestConnect window(TestConnect::SettingsFromEditor(
            u"127.0.0.1"_s, u"u"_s, u"p"_s, QString::number(silent.serverPort()), true));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(300);
        QVERIFY(window.Running());
        QElapsedTimer clock;
        clock.start();
        if (escape)
            QTest::keyClick(&window, Qt::Key_Escape);
        else
            window.close();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 3000);
        QVERIFY2(clock.elapsed() < 1500, qPrintable(u"%1 ms"_s.arg(clock.elapsed())));
        QVERIFY(!window.Running());
    }

    void portIsReadLeniently() {
        QCOMPARE(TestConnect::SettingsFromEditor(u" h "_s, u"u"_s, u"p"_s, u"abc"_s, false).port,
                 0);
        QCOMPARE(TestConnect::SettingsFromEditor(u"h"_s, u"u"_s, u"p"_s, u"2121x"_s, true).port,
                 2121);
        const RemoteSettings settings =
            TestConnect::SettingsFromEditor(u" h "_s, u"u"_s, u"p"_s, u"21"_s, false);
        QCOMPARE(settings.host, u" h "_s); // as typed
        QVERIFY(!settings.passive);
    }
};

QTEST_MAIN(TestTestConnect)
#include "tst_testconnect.moc"
