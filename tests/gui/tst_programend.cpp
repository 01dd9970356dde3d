// The real program ended by a signal in the middle of a send: it cancels the send, waits for
// it and exits normally, leaving its settings and its log whole and nothing incomplete under a
// public name on the site.
#include "TestDataFolder.h"
#include "TestFtpServer.h"
#include "journal/ActivityLog.h"

#include <QProcess>
#include <QtTest>
#include <csignal>

using namespace kestrane;
using namespace Qt::StringLiterals;

// Runs the real program as its own process against a local FTP server and stops it with each
// signal in turn while a large upload is in progress.
class TestProgramEnd : public QObject {
    Q_OBJECT
private:
    // One server serves every data row; it is started once in initTestCase.
    TestFtpServer m_server{TestFtpServer::Kind::Pyftpdlib};
    QTemporaryDir m_files;

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(m_server.Start(&error), qPrintable(error));
    }

    void signalsEndASendCleanly_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalsEndASendCleanly() {
        QFETCH(int, signal);
        const auto data = UseFreshDataFolder(false);
        const ConnectionProfile profile = m_server.Profile();
        const QString section = u"Profil standard"_s;
        // The profile copies the server's host, port, login and encoded password, so the program
        // can connect on its own.
        WriteSetting(section, u"Serveur"_s, profile.server);
        WriteSetting(section, u"PortFTP"_s, QString::number(profile.port));
        WriteQuotedSetting(section, u"Login"_s, profile.login);
        WriteQuotedSetting(section, u"Password"_s, EncodePassword(profile.password));
        WriteSetting(section, u"CryptagePW"_s, u"-1"_s);
        WriteSetting(section, u"AutoFtp"_s, u"-1"_s);
        WriteSetting(section, u"Destination"_s, u"/fin"_s);
        QDir(m_server.RootPath()).mkpath(u"fin"_s);
        const QString site = m_server.RootPath() + u"/fin"_s;
        const QString big = m_files.filePath(u"gros.bin"_s);
        {
            QFile file(big);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // qint64(8) comes first so the product is computed in 64 bits: 8·1024·1024·1024 =
            // 8589934592 would overflow an int. The size keeps the send running long enough to be
            // interrupted.
            file.resize(qint64(8) * 1024 * 1024 * 1024);
        }

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // KESTRANE_HOME points the program at this test's data folder, and offscreen lets it show
        // windows without a display.
        environment.insert(u"KESTRANE_HOME"_s, data->path());
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(KESTRANE_BINARY), {big});
        // The send has begun once its temporary file grows on the site.
        QVERIFY(QTest::qWaitFor(
            [&] { return QFileInfo(site + u"/.gros.bin.kestrane-part"_s).size() > 0; }, 20000));
        // Timing starts only once the upload is under way. waitForFinished allows 10 s, so a slow
        // end is reported with its milliseconds instead of a bare timeout.
        QElapsedTimer clock;
        clock.start();
        ::kill(static_cast<pid_t>(program.processId()), signal);
        QVERIFY(program.waitForFinished(10000));
        QVERIFY2(clock.elapsed() < 3000, qPrintable(u"%1 ms"_s.arg(clock.elapsed())));
        // A normal exit with code 0 shows the program handled the signal and returned, rather than
        // being ended by it.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        QVERIFY(!QFile::exists(site + u"/gros.bin"_s));
        QCOMPARE(SettingsReadProblem(), QString());
        QCOMPARE(ReadSetting(section, u"Destination"_s), u"/fin"_s);
        QVERIFY(!ReadSetting(u"Prm_Kestrane"_s, u"Left"_s).isEmpty()); // shut down as on closing
        const QList<LogEntry> log = ReadLog();
        // Index 0 is the latest entry: the cancellation comes after the start of the send, and
        // nothing else was logged.
        QCOMPARE(log.size(), 2);
        QCOMPARE(log[1].action, u"Début de l'envoi du fichier"_s);
        QCOMPARE(log[0].action, u"Annulation par l'utilisateur"_s);
    }
};

QTEST_GUILESS_MAIN(TestProgramEnd)
#include "tst_programend.moc"
