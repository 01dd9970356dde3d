// File operations of the browser on real servers: moving a file onto one already there never
// loses either, whatever the server refuses; the statistics walk counts exactly and stops at
// once when cancelled.
#include "FileBytes.h"
#include "TestFtpServer.h"
#include "remote/RemoteConnection.h"
#include "remote/ftp/FtpTransport.h"
#include "site/SiteStatistics.h"

#include <QSignalSpy>
#include <QtTest>
#include <curl/curl.h>

using namespace kestrane;
using namespace Qt::StringLiterals;

// Every case starts its own pyftpdlib server with the options of its row, so no state is shared
// between cases.
class TestFileOps : public QObject {
    Q_OBJECT
private slots:
    // curl's global setup before any transport, paired with cleanup at the end.
    void initTestCase() { curl_global_init(CURL_GLOBAL_ALL); }
    void cleanupTestCase() { curl_global_cleanup(); }

    void moveOntoAnExistingFile_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("moved");
        QTest::newRow("rename replaces") << QStringList() << true;
        // Even when the server refuses renaming onto an existing name, the move must still
        // succeed.
        QTest::newRow("rename onto an existing name refused")
            << QStringList{u"--no-rename-onto-existing"_s} << true;
        // When the source itself cannot be renamed, or no rename is allowed, the move fails and
        // both files keep their content.
        QTest::newRow("the source's rename refused")
            << QStringList{u"--no-rename-onto-existing"_s, u"--refuse-rename-from"_s, u"new.txt"_s}
            << false;
        QTest::newRow("every rename refused") << QStringList{u"--perm"_s, u"elradmwMT"_s} << false;
    }
    void moveOntoAnExistingFile() {
        QFETCH(QStringList, options);
        QFETCH(bool, moved);
        TestFtpServer server(TestFtpServer::Kind::Pyftpdlib, options);
        QString error;
        QVERIFY2(server.Start(&error), qPrintable(error));
        const QString root = server.RootPath();
        // The same name in two folders with different content, so the test can tell which version
        // ended up where.
        QVERIFY(WriteFileBytes(root + u"/a/new.txt"_s, "new version"));
        QVERIFY(WriteFileBytes(root + u"/b/new.txt"_s, "old version"));

        FtpTransport session(server.Settings());
        const RemoteResult result = session.MoveFile(u"/a/new.txt"_s, u"/b/new.txt"_s);
        QCOMPARE(result.Ok(), moved);
        if (moved) {
            QCOMPARE(FileBytes(root + u"/b/new.txt"_s), "new version");
            QVERIFY(!QFile::exists(root + u"/a/new.txt"_s));
        } else {
            QVERIFY(!result.message.isEmpty());
            QCOMPARE(FileBytes(root + u"/b/new.txt"_s), "old version");
            QCOMPARE(FileBytes(root + u"/a/new.txt"_s), "new version");
        }
        // Folder b holds only new.txt in every outcome; no hidden temporary or set-aside copy is
        // left.
        QCOMPARE(QDir(root + u"/b"_s).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"new.txt"_s});
    }

    // A file whose name is as long as a name can be comes as a working copy and as a kept
    // download: the temporary name beside it is short.
    void longestNamesArriveLocally_data() {
        // The name is length - 5 letters plus ".html", so 237 + 5 = 242 bytes, or 250 + 5 = 255.
        QTest::addColumn<int>("length");
        QTest::newRow("242 bytes") << 242;
        QTest::newRow("255 bytes") << 255;
    }
    void longestNamesArriveLocally() {
        QFETCH(int, length);
        TestFtpServer server(TestFtpServer::Kind::Pyftpdlib);
        QString error;
        QVERIFY2(server.Start(&error), qPrintable(error));
        const QString name = QString(length - 5, u'n') + u".html"_s;
        QVERIFY(WriteFileBytes(server.RootPath() + u"/"_s + name, "<p>long</p>"));
        QTemporaryDir local;
        FtpTransport session(server.Settings());
        // Tries both local copy kinds in turn. The target is removed first so each kind must
        // create the file anew.
        for (const auto kind :
             {RemoteSession::LocalCopy::Scratch, RemoteSession::LocalCopy::Kept}) {
            const QString target = local.filePath(name);
            QFile::remove(target);
            const RemoteResult result = session.DownloadToFile(u"/"_s + name, target, {}, kind);
            QVERIFY2(result.Ok(), qPrintable(result.message));
            QCOMPARE(FileBytes(target), "<p>long</p>");
            // Only the name itself remains, with no temporary file beside it.
            QCOMPARE(QDir(local.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        }
    }

    // A login refused after an earlier session tells its own reason, not that session's last
    // reply.
    void refusedLoginSaysNothingOld() {
        TestFtpServer server(TestFtpServer::Kind::Pyftpdlib);
        QString error;
        QVERIFY2(server.Start(&error), qPrintable(error));
        FtpTransport session(server.Settings());
        // A failed CWD leaves a 550 as the session's last reply.
        QVERIFY(!session.ChangeFolder(u"/absent"_s).Ok());
        QVERIFY(session.LastResponse().startsWith(u"550"_s));
        session.Disconnect();
        // With the server stopped, the next Connect fails before any reply of its own, which is
        // when a stale 550 could leak into the message.
        server.Stop();
        QVERIFY(!session.Connect().Ok());
        QVERIFY2(!session.LastResponse().contains(u"550"_s), qPrintable(session.LastResponse()));
    }

    void statisticsOfAKnownTree() {
        TestFtpServer server(TestFtpServer::Kind::Pyftpdlib);
        QString error;
        QVERIFY2(server.Start(&error), qPrintable(error));
        const QString root = server.RootPath();
        // File sizes 10 + 100 + 1000 + 2000 add up to the 3110 checked below.
        QVERIFY(WriteFileBytes(root + u"/top.txt"_s, QByteArray(10, 'x')));
        QVERIFY(WriteFileBytes(root + u"/www/index.html"_s, QByteArray(100, 'x')));
        QVERIFY(WriteFileBytes(root + u"/www/img/a.png"_s, QByteArray(1000, 'x')));
        QVERIFY(WriteFileBytes(root + u"/www/img/b.png"_s, QByteArray(2000, 'x')));
        // Two empty folders, which count as folders but add no files.
        QVERIFY(QDir().mkpath(root + u"/www/vide/plus bas"_s));
        // A sparse file of 3 GiB: the total goes beyond 32 bits.
        QFile big(root + u"/www/img/gros.bin"_s);
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(qint64(3) << 30));
        big.close();

        RemoteConnection connection;
        connection.SetSettings(server.Settings());
        SiteStatsJob whole({true, {}, {}});
        connection.Start(&whole);
        QTRY_VERIFY_WITH_TIMEOUT(whole.IsFinished(), 20000);
        QVERIFY(whole.Result().Ok());
        QCOMPARE(whole.StartFolder(), QString());
        // Whole site: www, img, vide and plus bas make 4 folders; top.txt, index.html, a.png,
        // b.png and gros.bin make 5 files; the bytes are 3110 + 3221225472.
        QCOMPARE(whole.Counts().folders, 4);
        QCOMPARE(whole.Counts().files, 5);
        QCOMPARE(whole.Counts().bytes, 3110 + (qint64(3) << 30));
        SiteTree tree = whole.TakeTree();
        // The tree taken out of the job holds the same 5 files that were counted.
        QCOMPARE(tree.Count(), 5);

        // Starting at www: img, vide and plus bas make 3 folders, and the 4 files exclude top.txt.
        SiteStatsJob subdomain({true, {}, u"www"_s});
        connection.Start(&subdomain);
        QTRY_VERIFY_WITH_TIMEOUT(subdomain.IsFinished(), 20000);
        QCOMPARE(subdomain.StartFolder(), u"/www"_s);
        QCOMPARE(subdomain.Counts().folders, 3);
        QCOMPARE(subdomain.Counts().files, 4);

        // Only /www/img itself: no subfolders, and a.png, b.png and gros.bin give 3000 bytes plus
        // 3 GiB.
        SiteStatsJob folder({false, u"/www/img"_s, {}});
        connection.Start(&folder);
        QTRY_VERIFY_WITH_TIMEOUT(folder.IsFinished(), 20000);
        QCOMPARE(folder.Counts().folders, 0);
        QCOMPARE(folder.Counts().files, 3);
        QCOMPARE(folder.Counts().bytes, 3000 + (qint64(3) << 30));
    }

    // On a slow server a walk of many folders stops within a second of the cancel.
    void stoppingAWalk() {
        // Each reply is delayed by 20 ms, so walking many folders takes long enough to be
        // interrupted.
        TestFtpServer server(TestFtpServer::Kind::Pyftpdlib, {u"--reply-delay-ms"_s, u"20"_s});
        QString error;
        QVERIFY2(server.Start(&error), qPrintable(error));
        // 40 folders, each with one subfolder, make 80 in all; a count under 80 shows the walk
        // stopped early.
        for (int i = 0; i < 40; ++i)
            QVERIFY(QDir().mkpath(server.RootPath() + u"/d%1/e"_s.arg(i)));
        RemoteConnection connection;
        connection.SetSettings(server.Settings());
        SiteStatsJob job({true, {}, {}});
        QSignalSpy counted(&job, &SiteStatsJob::counted);
        connection.Start(&job);
        // Waits for the connection so the cancel hits the walk, not the login, then lets it run
        // 300 ms to be mid-walk.
        QTRY_VERIFY_WITH_TIMEOUT(job.Connected() || job.IsFinished(), 10000);
        QTest::qWait(300);
        QElapsedTimer clock;
        clock.start();
        job.Cancel();
        QTRY_VERIFY_WITH_TIMEOUT(job.IsFinished(), 5000);
        // The job must finish within 1000 ms of the cancel and report a failed result.
        QVERIFY2(clock.elapsed() < 1000, qPrintable(u"%1 ms"_s.arg(clock.elapsed())));
        QVERIFY(!job.Result().Ok());
        QVERIFY(job.Counts().folders < 80);
    }
};

QTEST_GUILESS_MAIN(TestFileOps)
#include "tst_fileops.moc"
