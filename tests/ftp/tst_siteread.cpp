// The full read of a site's folders on real servers: the reading order and the cache file
// exactly as one-by-one listing gives them, over one session or several; a refused folder; a
// server that admits fewer sessions; a cancel half-way leaving the cache file as it was.
#include "TestFtpServer.h"
#include "remote/RemoteConnection.h"
#include "remote/RemoteJobs.h"
#include "remote/ftp/FtpTransport.h"
#include "site/SiteReader.h"

#include <QSignalSpy>
#include <QtTest>
#include <curl/curl.h>

using namespace kestrane;
using namespace Qt::StringLiterals;

namespace {

void MakeFolders(const TestFtpServer& server, const QStringList& paths) {
    for (const QString& path : paths)
        QVERIFY(QDir().mkpath(server.RootPath() + path));
}

// b, a, A at the top, x below a: listed in reverse name order, they come as b, a, A.
const QStringList kSmallTree{u"/b"_s, u"/a/x"_s, u"/A"_s};

// A tree of 4 x 3 x 2 folders.
QStringList MediumTree() {
    QStringList paths;
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 3; ++b)
            for (int c = 0; c < 2; ++c)
                paths.append(u"/d%1/e%2/f%3"_s.arg(a).arg(b).arg(c));
    return paths;
}

QStringList Read(const TestFtpServer& server, int sessions, RemoteResult* outcome = nullptr) {
    FtpTransport session(server.Settings());
    SiteReadOptions options;
    options.sessions = sessions;
    QStringList keys;
    const RemoteResult result = ReadWholeSite(session, SiteBase{}, options, keys);
    if (outcome)
        *outcome = result;
    return keys;
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

class TestSiteRead : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { curl_global_init(CURL_GLOBAL_ALL); }
    void cleanupTestCase() { curl_global_cleanup(); }

    // Folders whose names hold a tabulation, a bell or an escape (which no address may hold)
    // are left out and told; the rest of the site reads; a transfer of such a name says why
    // before anything is sent.
    void controlCharactersInNamesAreLeftOut() {
        TestFtpServer server(TestFtpServer::Kind::Pyftpdlib);
        QString error;
        QVERIFY2(server.Start(&error), qPrintable(error));
        MakeFolders(server, {u"/a\tb/x"_s, u"/cloche\u0007"_s, u"/\u001b[31mrouge"_s,
                             u"/docs/images"_s, u"/zeta"_s});
        QVERIFY(QFile(server.RootPath() + u"/docs/tab\there.txt"_s).open(QIODevice::WriteOnly));
        FtpTransport session(server.Settings());
        SiteReadNotes notes;
        SiteReadOptions options;
        options.notes = &notes;
        QStringList keys;
        const RemoteResult result = ReadWholeSite(session, SiteBase{}, options, keys);
        QVERIFY2(result.Ok(), qPrintable(result.message));
        keys.sort();
        QCOMPARE(keys, QStringList(
                           {u"/Site"_s, u"/Site/docs"_s, u"/Site/docs/images"_s, u"/Site/zeta"_s}));
        QCOMPARE(notes.unusable, 3);
        QVERIFY(notes.Text().contains(u"3 dossier(s)"_s));

        QByteArray received;
        const RemoteResult download = session.Download(
            u"/docs/tab\there.txt"_s, [&](const char*, qsizetype) { return true; }, {});
        QCOMPARE(download.error, RemoteError::UnusableName);
        QVERIFY2(download.message.contains(u"caractère de contrôle"_s) &&
                     download.message.contains(u"tab\u2409here.txt"_s),
                 qPrintable(download.message));
        // A rename goes in a command, where the character does no harm: the way out.
        QVERIFY(session.Rename(u"/docs/tab\there.txt"_s, u"/docs/tab-here.txt"_s).Ok());
        QVERIFY(QFile::exists(server.RootPath() + u"/docs/tab-here.txt"_s));
    }

    // A server that shows folders without end (here a link to the folder itself, which the
    // listing gives as a folder) is read to a bounded depth, and the rest is told.
    void endlessDescentIsBounded() {
        TestFtpServer server(TestFtpServer::Kind::Pyftpdlib);
        QString error;
        QVERIFY2(server.Start(&error), qPrintable(error));
        MakeFolders(server, {u"/boucle"_s});
        QVERIFY(QFile::link(u"."_s, server.RootPath() + u"/boucle/encore"_s));
        FtpTransport session(server.Settings());
        SiteReadNotes notes;
        SiteReadOptions options;
        options.notes = &notes;
        options.maxDepth = 20; // the system itself follows a link at most 40 times in a path
        QStringList keys;
        const RemoteResult result = ReadWholeSite(session, SiteBase{}, options, keys);
        QVERIFY2(result.Ok(), qPrintable(result.message));
        QCOMPARE(keys.size(), 21); // the top, /boucle, then /encore down to level 20
        QCOMPARE(notes.tooDeep, 1);
        QVERIFY(!notes.Text().isEmpty());
    }

    // A server that lists with LIST (vsftpd) shows a link to a folder as a link: it is followed
    // as a folder, in the tree and out of the file list, but a link leading back to its own
    // folder is not; a link to a file stays a file.
    void linksToFoldersAreFollowed() {
        if (!TestFtpServer::Available(TestFtpServer::Kind::Vsftpd))
            QSKIP("vsftpd needs root");
        TestFtpServer server(TestFtpServer::Kind::Vsftpd);
        QString error;
        QVERIFY2(server.Start(&error), qPrintable(error));
        MakeFolders(server, {u"/vrai/sous"_s});
        QVERIFY(QFile(server.RootPath() + u"/vrai/page.html"_s).open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(u"vrai"_s, server.RootPath() + u"/lien"_s));
        QVERIFY(QFile::link(u"."_s, server.RootPath() + u"/vrai/boucle"_s));
        QVERIFY(QFile::link(u"page.html"_s, server.RootPath() + u"/vrai/raccourci.html"_s));
        server.GrantFilesToServer();
        QStringList keys = Read(server, 1);
        keys.sort();
        QCOMPARE(keys, QStringList({u"/Site"_s, u"/Site/lien"_s, u"/Site/lien/sous"_s,
                                    u"/Site/vrai"_s, u"/Site/vrai/sous"_s}));

        RemoteConnection connection;
        connection.SetSettings(server.Settings());
        ListJob list(u"/vrai"_s);
        connection.Start(&list);
        QTRY_VERIFY_WITH_TIMEOUT(list.IsFinished(), 20000);
        QStringList files;
        for (const FolderEntry& entry : list.Contents()) {
            if (entry.kind == 0)
                files.append(entry.name);
        }
        files.sort();
        QCOMPARE(files, QStringList({u"boucle"_s, u"page.html"_s, u"raccourci.html"_s}));
    }

    // The job reads in the server's order, writes the cache file in that order, and gives the
    // tree rebuilt in character-code order.
    void readingOrderAndCacheFile() {
        TestFtpServer server(TestFtpServer::Kind::Pyftpdlib, {u"--list-order"_s, u"reverse"_s});
        QString error;
        QVERIFY2(server.Start(&error), qPrintable(error));
        MakeFolders(server, kSmallTree);
        QTemporaryDir data;
        const QString cache = data.filePath(u"site.sit"_s);

        RemoteConnection connection;
        connection.SetSettings(server.Settings());
        SiteReadJob job(SiteBase{}, cache);
        QSignalSpy counts(&job, &SiteReadJob::foldersCounted);
        connection.Start(&job);
        QTRY_VERIFY_WITH_TIMEOUT(job.IsFinished(), 20000);
        QVERIFY(job.Result().Ok());
        QCOMPARE(FileBytes(cache), "5\r\n/Site\r\n/Site/b\r\n/Site/a\r\n/Site/A\r\n/Site/a/x\r\n");
        QVERIFY(job.CacheError().isEmpty());
        QVERIFY(!counts.isEmpty());
        QCOMPARE(counts.last().at(0).toInt(), 4);
        const SiteTree& tree = job.Tree();
        QCOMPARE(tree.Keys(), QStringList({u"/Site"_s, u"/Site/A"_s, u"/Site/a"_s, u"/Site/a/x"_s,
                                           u"/Site/b"_s}));
        QCOMPARE(tree.Node(0).children.size(), 3);
    }

    // Several sessions give exactly what one gives, on both servers; "." and ".." (which
    // vsftpd lists) are never folders of the tree.
    void severalSessionsReadAsOne_data() {
        QTest::addColumn<int>("kind");
        for (auto kind : {TestFtpServer::Kind::Pyftpdlib, TestFtpServer::Kind::Vsftpd})
            QTest::newRow(qPrintable(TestFtpServer::KindName(kind))) << int(kind);
    }
    void severalSessionsReadAsOne() {
        QFETCH(int, kind);
        const auto serverKind = TestFtpServer::Kind(kind);
        if (!TestFtpServer::Available(serverKind))
            QSKIP("this server needs root");
        TestFtpServer server(serverKind);
        QString error;
        QVERIFY2(server.Start(&error), qPrintable(error));
        MakeFolders(server, MediumTree());
        server.GrantFilesToServer();

        RemoteResult outcome;
        const QStringList one = Read(server, 1, &outcome);
        QVERIFY(outcome.Ok());
        QCOMPARE(one.size(), 1 + 4 + 12 + 24);
        QCOMPARE(Read(server, 4, &outcome), one);
        QVERIFY(outcome.Ok());
        for (const QString& key : one)
            QVERIFY2(!key.endsWith(u"/."_s) && !key.endsWith(u"/.."_s), qPrintable(key));
        // Breadth first: every level before the next.
        for (int i = 1; i < one.size(); ++i)
            QVERIFY(one[i - 1].count(u'/') <= one[i].count(u'/'));
    }

    // A folder the server refuses to list has no subfolder; the others are read, and nothing
    // of another folder is put under it.
    void refusedFolderHasNoSubfolder() {
        TestFtpServer server(TestFtpServer::Kind::Pyftpdlib,
                             {u"--list-order"_s, u"reverse"_s, u"--refuse-list"_s, u"/a"_s});
        QString error;
        QVERIFY2(server.Start(&error), qPrintable(error));
        MakeFolders(server, kSmallTree + QStringList{u"/b/y"_s});
        RemoteResult outcome;
        for (int sessions : {1, 4}) {
            QCOMPARE(Read(server, sessions, &outcome),
                     QStringList(
                         {u"/Site"_s, u"/Site/b"_s, u"/Site/a"_s, u"/Site/A"_s, u"/Site/b/y"_s}));
            QVERIFY(outcome.Ok());
        }
    }

    // A server that admits two sessions from one address: the sessions it refuses drop out
    // and the read is whole.
    void serverAdmittingFewerSessions() {
        TestFtpServer server(TestFtpServer::Kind::Pyftpdlib, {u"--max-cons-per-ip"_s, u"2"_s});
        QString error;
        QVERIFY2(server.Start(&error), qPrintable(error));
        MakeFolders(server, MediumTree());
        RemoteResult outcome;
        const QStringList four = Read(server, 4, &outcome);
        QVERIFY(outcome.Ok());
        QCOMPARE(four, Read(server, 1));
    }

    // A cancel half-way ends the read within a second; the cache file stays as it was.
    void cancelHalfWayKeepsTheCacheFile() {
        TestFtpServer server(TestFtpServer::Kind::Pyftpdlib, {u"--reply-delay-ms"_s, u"20"_s});
        QString error;
        QVERIFY2(server.Start(&error), qPrintable(error));
        MakeFolders(server, MediumTree());
        QTemporaryDir data;
        const QString cache = data.filePath(u"site.sit"_s);
        {
            QFile file(cache);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("1\r\n/Site\r\n");
        }
        RemoteConnection connection;
        connection.SetSettings(server.Settings());
        SiteReadJob job(SiteBase{}, cache);
        int seen = 0;
        connect(&job, &SiteReadJob::foldersCounted, this, [&](int folders) { seen = folders; });
        connection.Start(&job);
        QTRY_VERIFY_WITH_TIMEOUT(seen >= 4, 20000);
        QVERIFY(!job.IsFinished());
        QElapsedTimer clock;
        clock.start();
        job.Cancel();
        QTRY_VERIFY_WITH_TIMEOUT(job.IsFinished(), 5000);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!job.Result().Ok());
        QCOMPARE(FileBytes(cache), "1\r\n/Site\r\n");
    }
};

QTEST_MAIN(TestSiteRead)
#include "tst_siteread.moc"
