// The two connections the windows use, on a real server: values, states, error numbers and
// progress, with the caller's event loop running during every operation.
#include "TestFtpServer.h"
#include "ftp/FtpControl.h"
#include "ftp/InternetSession.h"

#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

class TestFtpFacades : public QObject {
    Q_OBJECT
private:
    TestFtpServer m_server{TestFtpServer::Kind::Pyftpdlib};
    QTemporaryDir m_local;

private slots:
    void initTestCase() {
        curl_global_init(CURL_GLOBAL_ALL);
        QString error;
        QVERIFY2(m_server.Start(&error), qPrintable(error));
    }
    void cleanupTestCase() { curl_global_cleanup(); }

    void controlOperations() {
        FtpControl control;
        QCOMPARE(control.State(), 0);
        QVERIFY(ConnectFTP(control, m_server.Profile()));
        QCOMPARE(control.State(), 2);
        QCOMPARE(control.CurrentFolder(), u"/"_s);
        QCOMPARE(control.CreateFolder(u"/site"_s), 0);
        QVERIFY(control.CreateFolder(u"/site"_s) != 0);
        QVERIFY2(control.LastResponse().startsWith(u"550"_s), qPrintable(control.LastResponse()));
        QCOMPARE(control.CreateFolder(u"/site/images"_s), 0);
        QCOMPARE(control.ChangeFolder(u"/site"_s), 0);
        QCOMPARE(control.CurrentFolder(), u"/site"_s);

        const QString local = m_local.filePath(u"page.html"_s);
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(3 * 1024 * 1024, 'p'));
        file.close();

        // The caller's event loop keeps running while the file goes.
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(0);
        QList<TransferProgress> steps;
        connect(&control, &FtpControl::progress, this,
                [&](const TransferProgress& step) { steps.append(step); });
        QCOMPARE(control.SendFile(local, u"/site/page.html"_s), 0);
        ticker.stop();
        QVERIFY(ticks > 0);
        QVERIFY(!steps.isEmpty());
        QCOMPARE(steps.last().fileBytesDone, qint64(3 * 1024 * 1024));
        QCOMPARE(steps.last().percent, 100);

        const QList<FolderEntry> contents = control.FolderContents();
        QCOMPARE(contents.size(), 2);
        for (const FolderEntry& entry : contents) {
            QCOMPARE(entry.kind, entry.name == u"images"_s ? 1 : 0);
            if (entry.kind == 0)
                QCOMPARE(entry.size, qint64(3 * 1024 * 1024));
        }
        QCOMPARE(control.Rename(u"/site/page.html"_s, u"/site/images/page.html"_s), 0);
        QCOMPARE(control.DeleteFile(u"/site/images/page.html"_s), 0);
        QVERIFY(control.DeleteFile(u"/site/images/page.html"_s) != 0);
        QCOMPARE(control.RemoveFolder(u"/site/images"_s), 0);

        DisConnectFTP(control);
        QCOMPARE(control.State(), 0);
    }

    void abortDuringASend() {
        const QString local = m_local.filePath(u"gros.bin"_s);
        QFile big(local);
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.resize(qint64(4) * 1024 * 1024 * 1024);
        big.close();

        FtpControl control;
        QVERIFY(ConnectFTP(control, m_server.Profile()));
        connect(&control, &FtpControl::progress, this, [&] {
            QCOMPARE(control.State(), 1); // busy while sending
            control.Abort();
        });
        QCOMPARE(control.SendFile(local, u"/gros.bin"_s), int(CURLE_ABORTED_BY_CALLBACK));
        QVERIFY(control.State() == 0 || control.State() == 2);
        // Nothing is left: neither a partial file under the name nor its temporary file.
        QVERIFY(!QFile::exists(m_server.RootPath() + u"/gros.bin"_s));
        QVERIFY(QDir(m_server.RootPath()).entryList({u"*.kestrane-part"_s}).isEmpty());
        QVERIFY(ConnectFTP(control, m_server.Profile()));
    }

    void refusedLogin() {
        ConnectionProfile profile = m_server.Profile();
        profile.password = u"faux"_s;
        FtpControl control;
        QVERIFY(!ConnectFTP(control, profile));
        QCOMPARE(control.State(), 0);
        QVERIFY(control.LastResponse().startsWith(u"530"_s));

        InternetSession session;
        QVERIFY(session.OpenInternet());
        QVERIFY(!session.Connect(profile));
        QVERIFY(!session.HasConnection());
        QVERIFY(session.LastResponse().startsWith(u"530"_s));
    }

    void internetSession() {
        QDir(m_server.RootPath()).mkpath(u"www/css"_s);
        QDir(m_server.RootPath()).mkpath(u"www/images"_s);
        QFile page(m_server.RootPath() + u"/www/index.html"_s);
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html>bonjour</html>");
        page.close();

        InternetSession session;
        QVERIFY(session.OpenInternet());
        QVERIFY(session.Connect(m_server.Profile()));
        QCOMPARE(session.CurrentFtpDir(), QString()); // the account's top is the root
        QStringList folders = session.ListSubfolders(u"/www"_s);
        folders.sort();
        QCOMPARE(folders, (QStringList{u"css"_s, u"images"_s}));
        QCOMPARE(session.FileSize(u"/www/index.html"_s), qint64(20));
        QCOMPARE(session.FileSize(u"/www/absent.html"_s), qint64(-1));
        QByteArray contents;
        QCOMPARE(session.ReadFile(u"/www/index.html"_s, contents), 0);
        QCOMPARE(contents, QByteArray("<html>bonjour</html>"));
        QCOMPARE(session.WriteFile(u"/www/neuf.html"_s, "<p>é</p>"), 0);
        QCOMPARE(session.ReadFile(u"/www/neuf.html"_s, contents), 0);
        QCOMPARE(contents, QByteArray("<p>é</p>"));
        const QString local = m_local.filePath(u"copie.html"_s);
        QCOMPARE(session.ReceiveFile(u"/www/index.html"_s, local), 0);
        QCOMPARE(QFileInfo(local).size(), qint64(20));
        QCOMPARE(session.SendFile(local, u"/www/css/copie.html"_s), 0);
        QVERIFY(QFile::exists(m_server.RootPath() + u"/www/css/copie.html"_s));

        session.CloseConnection();
        QVERIFY(!session.HasConnection());
        QVERIFY(session.EnsureConnection());
        QVERIFY(session.HasConnection());
        session.CloseInternet();
        QVERIFY(!session.IsOpen());
    }
};

QTEST_GUILESS_MAIN(TestFtpFacades)
#include "tst_ftpfacades.moc"
