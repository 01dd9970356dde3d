// What the engine does to protect a site: names that would inject commands never reach the
// server, a sent file appears under its name only when complete, a refused rename never costs
// the online version, a killed send leaves the public name alone, hostile servers cannot make
// it exhaust memory or ignore a cancel. Against real servers (pyftpdlib with stricter rules,
// vsftpd) and, for what no real server does, a scripted hostile one.
#include "FileBytes.h"
#include "TestFtpServer.h"
#include "remote/RemoteNames.h"
#include "remote/RemoteSession.h"
#include "remote/ftp/FtpTransport.h"

#include <QProcess>
#include <QtTest>
#include <csignal>
#include <curl/curl.h>
#include <thread>

using namespace kestrane;
using namespace Qt::StringLiterals;

namespace {

// Makes a file of the requested size by resizing an empty one, so a multi-gigabyte source needs no
// data written when the filesystem supports sparse files. It returns the path so a call can sit
// inside an expression.
QString SparseFile(const QString& path, qint64 size) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.resize(size);
    return path;
}

// Returns the text after the last slash; a path without any slash comes back whole.
QString LastComponentOf(const QString& path) {
    return path.section(u'/', -1);
}

// Lists only files, hidden ones included, sorted by name. Leftover dot-prefixed temporary copies
// therefore show up in comparisons, and expected lists are written in that order, e.g.
// ".live.html.kestrane-part" before "live.html".
QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Cuts the connect and stall limits to 10 seconds so a case against an unresponsive server fails
// quickly. Cases that measure the default limits or set their own stall timeout do without it.
RemoteSettings Quick(RemoteSettings settings) {
    settings.connectTimeoutSeconds = 10;
    settings.stallTimeoutSeconds = 10;
    return settings;
}

// The child process of killedSendLeavesThePublicNameAlone: sends a file and is killed midway.
int RunChildUpload() {
    // The parent packs host, port, user, password, local path and remote path into one
    // newline-separated variable. The indexes below must match the order of the QStringList built
    // in killedSendLeavesThePublicNameAlone.
    const QStringList args = qEnvironmentVariable("KESTRANE_CHILD_UPLOAD").split(u'\n');
    RemoteSettings settings;
    settings.host = args[0];
    settings.port = args[1].toInt();
    settings.user = args[2];
    settings.password = args[3];
    FtpTransport session(settings);
    // "SENDING" is printed only once, on the first progress step with bytes done. It is flushed at
    // once because the parent reads it through a pipe and kills this process as soon as the line
    // arrives.
    bool told = false;
    session.Upload(args[4], args[5], [&](const TransferProgress& step) {
        if (!told && step.fileBytesDone > 0) {
            told = true;
            printf("SENDING\n");
            fflush(stdout);
        }
    });
    // Reached only if the send ends before the parent's SIGKILL, which the 4 GiB source is meant
    // to prevent.
    return 0;
}

// One value per session call that is checked against unsafe names. RenameFrom and RenameTo put the
// unsafe name on either side of the same Rename call.
enum class Operation {
    ChangeFolder,
    List,
    MakeFolder,
    RemoveFolder,
    DeleteFile,
    RenameFrom,
    RenameTo,
    FileInfo,
    Upload,
    Download,
    DownloadToFile
};

} // namespace

// Needed so QTest::addColumn<Operation> and QFETCH can carry the enum as a data column.
Q_DECLARE_METATYPE(Operation)

class TestDataSafety : public QObject {
    Q_OBJECT
private:
    // Shared servers started once in initTestCase. m_vsftpd stays null when vsftpd is not
    // available, and the rows that need it skip.
    std::unique_ptr<TestFtpServer> m_pyftpd;
    std::unique_ptr<TestFtpServer> m_vsftpd;
    QTemporaryDir m_local;
    // Incremented for every LocalFile call and every big-file name, so each case gets distinct
    // files inside the one temporary folder.
    int m_serial = 0;

    // Writes the contents to a new numbered file, e.g. local3.bin, in the temporary folder and
    // returns its path.
    QString LocalFile(const QByteArray& contents) {
        const QString path = m_local.filePath(u"local%1.bin"_s.arg(++m_serial));
        WriteFileBytes(path, contents);
        return path;
    }

private slots:
    void initTestCase() {
        // curl's global setup comes before any transport exists and is paired with the cleanup in
        // cleanupTestCase.
        curl_global_init(CURL_GLOBAL_ALL);
        QString error;
        m_pyftpd = std::make_unique<TestFtpServer>(TestFtpServer::Kind::Pyftpdlib);
        QVERIFY2(m_pyftpd->Start(&error), qPrintable(error));
        // vsftpd is optional, while pyftpdlib must start or the whole test case fails.
        if (TestFtpServer::Available(TestFtpServer::Kind::Vsftpd)) {
            m_vsftpd = std::make_unique<TestFtpServer>(TestFtpServer::Kind::Vsftpd);
            QVERIFY2(m_vsftpd->Start(&error), qPrintable(error));
        }
    }
    void cleanupTestCase() { curl_global_cleanup(); }

    void namesWithLineBreaksNeverReachTheServer_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("name");
        // Each of the 11 operations is crossed with each of the 4 names, giving 44 rows named like
        // "DELE, LF".
        const QList<std::pair<const char*, Operation>> operations{
            {"CWD", Operation::ChangeFolder},
            {"LIST", Operation::List},
            {"MKD", Operation::MakeFolder},
            {"RMD", Operation::RemoveFolder},
            {"DELE", Operation::DeleteFile},
            {"RNFR", Operation::RenameFrom},
            {"RNTO", Operation::RenameTo},
            {"SIZE/MDTM", Operation::FileInfo},
            {"STOR", Operation::Upload},
            {"RETR", Operation::Download},
            {"RETR to a file", Operation::DownloadToFile}};
        // Each name hides a second command after a line break, or a NUL inside the path. The
        // injected commands target /www/index.html, which the test then checks is intact.
        const QList<std::pair<const char*, QString>> names{
            {"CR LF", u"x\r\nCWD www\r\nDELE index.html"_s},
            {"LF", u"/www/x\nDELE /www/index.html"_s},
            {"CR", u"x\rDELE /www/index.html"_s},
            {"NUL", u"/www/x\u0000y"_s}};
        for (const auto& [verb, operation] : operations) {
            for (const auto& [kind, name] : names)
                QTest::addRow("%s, %s", verb, kind) << operation << name;
        }
    }
    void namesWithLineBreaksNeverReachTheServer() {
        QFETCH(Operation, operation);
        QFETCH(QString, name);
        // The page the injected DELE aims at. It is rewritten for every row so damage from one row
        // cannot be masked by the next.
        const QString page = m_pyftpd->RootPath() + u"/www/index.html"_s;
        QVERIFY(WriteFileBytes(page, "<p>site</p>"));
        // Serves both as the upload source and as the download target, so its unchanged "x"
        // afterwards shows DownloadToFile wrote nothing into it.
        const QString local = LocalFile("x");

        FtpTransport session(Quick(m_pyftpd->Settings()));
        RemoteEntries entries;
        qint64 size = 0;
        QDateTime modified;
        RemoteResult result;
        switch (operation) {
        case Operation::ChangeFolder:
            result = session.ChangeFolder(name);
            break;
        case Operation::List:
            result = session.List(name, entries);
            break;
        case Operation::MakeFolder:
            result = session.MakeFolder(name);
            break;
        case Operation::RemoveFolder:
            result = session.RemoveFolder(name);
            break;
        case Operation::DeleteFile:
            result = session.DeleteFile(name);
            break;
        case Operation::RenameFrom:
            result = session.Rename(name, u"/www/y"_s);
            break;
        case Operation::RenameTo:
            result = session.Rename(u"/www/index.html"_s, name);
            break;
        case Operation::FileInfo:
            result = session.FileInfo(name, size, modified);
            break;
        case Operation::Upload:
            result = session.Upload(local, name, {});
            break;
        case Operation::Download:
            // The sink accepts any chunk; the refusal must come before any data could arrive.
            result = session.Download(name, [](const char*, qsizetype) { return true; }, {});
            break;
        case Operation::DownloadToFile:
            result = session.DownloadToFile(name, local, {});
            break;
        }
        // Each operation must refuse with UnsafeName, not with whatever error a server would
        // return.
        QCOMPARE(result.error, RemoteError::UnsafeName);
        QVERIFY2(result.message.contains(u"retour à la ligne ou un caractère nul"_s),
                 qPrintable(result.message));
        // The message must not echo the raw carriage return or NUL back to the user.
        QVERIFY(!result.message.contains(u'\r') && !result.message.contains(u'\u0000'));
        // Nothing was sent: not even the login.
        QVERIFY(!session.IsConnected());
        QCOMPARE(FileBytes(page), QByteArray("<p>site</p>"));
        QCOMPARE(FileBytes(local), QByteArray("x"));
    }

    void loginWithLineBreaksIsRefused() {
        // Runs twice through a pointer to member: once the injected command is appended to the
        // user name, once to the password.
        for (const auto& change : {&RemoteSettings::user, &RemoteSettings::password}) {
            RemoteSettings settings = Quick(m_pyftpd->Settings());
            settings.*change += u"\r\nDELE /www/index.html"_s;
            FtpTransport session(settings);
            QCOMPARE(session.Connect().error, RemoteError::UnsafeName);
            QVERIFY(!session.IsConnected());
        }
    }

    // Servers that will not rename as asked: the online version is never lost, and the message
    // of a failure says where the new one is.
    void replacingOnStrictServers_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("leftovers"); // hidden files an earlier run left
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QByteArray>("online");
        QTest::addColumn<QStringList>("left");

        // placed: only the public name remains. kept: the complete temporary copy stays beside an
        // unchanged public file, in name order since '.' sorts before letters.
        const QStringList placed{u"live.html"_s};
        const QStringList kept{u".live.html.kestrane-part"_s, u"live.html"_s};
        const QStringList none;
        // In the first two rows the server refuses renames and the upload must still succeed. The
        // existing and new-file cases differ only in whether "old" was there first.
        QTest::newRow("renames refused, file exists")
            << QStringList{u"--perm"_s, u"elradmwMT"_s} << none << true << true << QByteArray("new")
            << placed;
        QTest::newRow("renames refused, new file")
            << QStringList{u"--perm"_s, u"elradmwMT"_s} << none << false << true
            << QByteArray("new") << placed;
        QTest::newRow("rename onto an existing name refused")
            << QStringList{u"--no-rename-onto-existing"_s} << none << true << true
            << QByteArray("new") << placed;
        // A stale .kestrane-old copy left by an earlier killed run must neither block the
        // replacement nor survive it.
        QTest::newRow("... with an old version left aside by a killed run")
            << QStringList{u"--no-rename-onto-existing"_s}
            << QStringList{u".live.html.kestrane-old"_s} << true << true << QByteArray("new")
            << placed;
        // When the temporary copy cannot be renamed, the send fails, the public file keeps "old",
        // and the complete copy remains under its hidden name.
        QTest::newRow("temporary copy cannot be renamed")
            << QStringList{u"--refuse-rename-from"_s, u".kestrane-part"_s} << none << true << false
            << QByteArray("old") << kept;
        QTest::newRow("no renames, no overwriting")
            << QStringList{u"--perm"_s, u"elradmwMT"_s, u"--refuse-stor-onto-existing"_s} << none
            << true << false << QByteArray("old") << kept;
        // A stale .kestrane-part left by a killed run must not stop a send to a server that
        // refuses STOR onto existing names, and must be gone afterwards.
        QTest::newRow("no overwriting, a temporary file left by a killed run")
            << QStringList{u"--refuse-stor-onto-existing"_s}
            << QStringList{u".live.html.kestrane-part"_s} << true << true << QByteArray("new")
            << placed;
    }
    void replacingOnStrictServers() {
        QFETCH(QStringList, options);
        QFETCH(QStringList, leftovers);
        QFETCH(bool, existing);
        QFETCH(bool, succeeds);
        QFETCH(QByteArray, online);
        QFETCH(QStringList, left);
        // Each row starts its own server because the options differ and each needs a fresh root.
        TestFtpServer server(TestFtpServer::Kind::Pyftpdlib, options);
        QString error;
        QVERIFY2(server.Start(&error), qPrintable(error));
        const QString folder = server.RootPath() + u"/www"_s;
        QDir().mkpath(folder);
        if (existing)
            QVERIFY(WriteFileBytes(folder + u"/live.html"_s, "old"));
        // Leftovers hold "stale", so any that survive would show up in the FilesIn comparison.
        for (const QString& leftover : leftovers)
            QVERIFY(WriteFileBytes(folder + u"/"_s + leftover, "stale"));

        FtpTransport session(Quick(server.Settings()));
        const RemoteResult result = session.Upload(LocalFile("new"), u"/www/live.html"_s, {});
        QCOMPARE(result.Ok(), succeeds);
        QCOMPARE(FileBytes(folder + u"/live.html"_s), online);
        QCOMPARE(FilesIn(folder), left);
        // On failure the new content must still be reachable under the hidden name. The message
        // must name that file in « » quotes and say the online version was left as it was.
        if (!succeeds) {
            QCOMPARE(FileBytes(folder + u"/.live.html.kestrane-part"_s), QByteArray("new"));
            QVERIFY2(result.message.contains(u"« .live.html.kestrane-part »"_s),
                     qPrintable(result.message));
            // Nothing was written over the online version, and the message says so.
            QVERIFY2(result.message.contains(u"inchangée"_s) ||
                         result.message.contains(u"conservée"_s),
                     qPrintable(result.message));
        }
    }

    // A name near the servers' 255-byte limit still gets a temporary name they accept.
    void longNamesAreSent() {
        // 120 copies of é at 2 UTF-8 bytes each, plus 5 for ".html", make 245 bytes. A dot in
        // front and ".kestrane-part" (14 bytes) behind would make 260, over the limit.
        const QString name = QString(120, u'é') + u".html"_s; // 245 bytes
        FtpTransport session(Quick(m_pyftpd->Settings()));
        QVERIFY2(session.Upload(LocalFile("long"), u"/"_s + name, {}).Ok(),
                 qPrintable(session.LastResponse()));
        QCOMPARE(FileBytes(m_pyftpd->RootPath() + u"/"_s + name), QByteArray("long"));

        // The hidden name must fit 255 UTF-8 bytes while keeping the leading dot, the start of the
        // original name and the suffix.
        const QString hidden = LastComponentOf(HiddenBeside(u"/www/"_s + name, kPartialSuffix));
        QVERIFY(hidden.toUtf8().size() <= 255);
        QVERIFY(hidden.startsWith(u".éé"_s) && hidden.endsWith(u".kestrane-part"_s));
        // The same name always gets the same temporary name, two names their own.
        QCOMPARE(HiddenBeside(u"/"_s + name, kPartialSuffix),
                 HiddenBeside(u"/"_s + name, kPartialSuffix));
        // Appending one character must give a different temporary name, so two long names sharing
        // a prefix do not collide.
        QVERIFY(HiddenBeside(u"/"_s + name, kPartialSuffix) !=
                HiddenBeside(u"/"_s + name + u"x"_s, kPartialSuffix));
    }

    // The public name holds nothing until the whole file is there, new file or not, and a
    // cancelled send leaves no trace of itself.
    void fileAppearsOnlyWhenComplete_data() {
        QTest::addColumn<bool>("vsftpd");
        QTest::addColumn<bool>("existing");
        QTest::newRow("pyftpdlib, new file") << false << false;
        QTest::newRow("pyftpdlib, existing file") << false << true;
        QTest::newRow("vsftpd, new file") << true << false;
        QTest::newRow("vsftpd, existing file") << true << true;
    }
    void fileAppearsOnlyWhenComplete() {
        QFETCH(bool, vsftpd);
        QFETCH(bool, existing);
        if (vsftpd && !m_vsftpd)
            QSKIP("vsftpd needs root");
        // A reference to the shared server, so files from earlier rows stay in the same root; the
        // numbered name below keeps rows apart.
        TestFtpServer& server = vsftpd ? *m_vsftpd : *m_pyftpd;
        const QString name = u"big%1.bin"_s.arg(++m_serial);
        const QString folder = server.RootPath() + u"/site"_s;
        QDir().mkpath(folder);
        if (existing)
            QVERIFY(WriteFileBytes(folder + u"/"_s + name, "old"));
        server.GrantFilesToServer();
        // qint64(4) << 30 is 4294967296 bytes, so the send is still running when the first
        // progress step cancels it.
        const QString local =
            SparseFile(m_local.filePath(u"sparse%1"_s.arg(m_serial)), qint64(4) << 30);

        FtpTransport session(Quick(server.Settings()));
        QStringList seenDuringSend;
        const RemoteResult result =
            session.Upload(local, u"/site/"_s + name, [&](const TransferProgress& step) {
                // On the first step with bytes sent, the folder is snapshotted and a cancel
                // requested. A non-empty snapshot keeps this from repeating on later steps.
                if (step.fileBytesDone > 0 && seenDuringSend.isEmpty()) {
                    seenDuringSend = FilesIn(folder);
                    session.RequestCancel();
                }
            });
        QCOMPARE(result.error, RemoteError::Cancelled);
        // During the send the bytes go only to the hidden partial name; the public name is present
        // then only if it existed before.
        QVERIFY(seenDuringSend.contains(u"."_s + name + u".kestrane-part"_s));
        QCOMPARE(seenDuringSend.contains(name), existing);
        // After the cancel the partial copy is removed, and a file that existed keeps its "old"
        // content.
        QCOMPARE(FilesIn(folder).contains(u"."_s + name + u".kestrane-part"_s), false);
        QCOMPARE(FilesIn(folder).contains(name), existing);
        if (existing)
            QCOMPARE(FileBytes(folder + u"/"_s + name), QByteArray("old"));
    }

    void killedSendLeavesThePublicNameAlone() {
        const QString folder = m_pyftpd->RootPath() + u"/kill"_s;
        QDir().mkpath(folder);
        // 4 GiB, so the child is still sending when it is killed.
        const QString local = SparseFile(m_local.filePath(u"killed.bin"_s), qint64(4) << 30);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"KESTRANE_CHILD_UPLOAD"_s,
                           QStringList{m_pyftpd->Host(), QString::number(m_pyftpd->Port()),
                                       m_pyftpd->User(), m_pyftpd->Password(), local,
                                       u"/kill/live.html"_s}
                               .join(u'\n'));
        child.setProcessEnvironment(environment);
        // Starts this same binary. main sees KESTRANE_CHILD_UPLOAD and runs RunChildUpload instead
        // of the tests.
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForReadyRead(20000));
        // Once the child reports bytes on the way, SIGKILL ends it with no chance to clean up, as
        // a crash would.
        QCOMPARE(child.readLine().trimmed(), QByteArray("SENDING"));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(5000));

        // QTRY polls because the server may still be storing what it received when the child died.
        // The partial copy must hold bytes while the public name never appeared.
        QTRY_VERIFY(QFileInfo(folder + u"/.live.html.kestrane-part"_s).size() > 0);
        QVERIFY(!QFileInfo::exists(folder + u"/live.html"_s));

        // The next send of that file takes the leftover with it.
        FtpTransport session(Quick(m_pyftpd->Settings()));
        // A complete send to the same name must remove the leftover .live.html.kestrane-part,
        // leaving only live.html.
        QVERIFY(session.Upload(LocalFile("complete"), u"/kill/live.html"_s, {}).Ok());
        QCOMPARE(FilesIn(folder), QStringList{u"live.html"_s});
        QCOMPARE(FileBytes(folder + u"/live.html"_s), QByteArray("complete"));
    }

    // Listings are bounded in entries, bytes and line length, whatever a server sends.
    void listingsAreBounded_data() {
        QTest::addColumn<QStringList>("mode");
        QTest::addColumn<int>("entries"); // -1: the listing must fail as too large
        // Against the limits set below: 900 entries fit under maxEntries 1000, 5000 exceed it, and
        // one 2097152-byte line exceeds maxBytes of 1048576.
        QTest::newRow("within the limits") << QStringList{u"huge-list"_s, u"900"_s} << 900;
        QTest::newRow("too many entries") << QStringList{u"huge-list"_s, u"5000"_s} << -1;
        QTest::newRow("too many bytes") << QStringList{u"long-line"_s, u"2097152"_s} << -1;
    }
    void listingsAreBounded() {
        QFETCH(QStringList, mode);
        QFETCH(int, entries);
        // A scripted server whose behaviour is chosen by the mode words of the row.
        TestFtpServer server(TestFtpServer::Kind::Hostile, mode);
        QString error;
        QVERIFY2(server.Start(&error), qPrintable(error));
        RemoteSettings settings = Quick(server.Settings());
        settings.listingLimits.maxEntries = 1000;
        settings.listingLimits.maxBytes = 1024 * 1024;
        FtpTransport session(settings);
        RemoteEntries listed;
        const RemoteResult result = session.List(u"/"_s, listed);
        // Rows within the limits must deliver every entry. Over-limit rows must fail with TooLarge
        // and hand back no partial listing.
        if (entries >= 0) {
            QVERIFY2(result.Ok(), qPrintable(result.message));
            QCOMPARE(listed.size(), entries);
            return;
        }
        QCOMPARE(result.error, RemoteError::TooLarge);
        QVERIFY2(result.message.startsWith(u"Le dossier « / » est trop grand pour être lu"_s),
                 qPrintable(result.message));
        QVERIFY(listed.isEmpty());
    }

    void cancelWinsOverASilentServer() {
        // stall-stor scripts a server that goes silent during the send. The default limits are
        // kept so that only the cancel, not a timeout, can end the upload within the bound checked
        // below.
        TestFtpServer server(TestFtpServer::Kind::Hostile, {u"stall-stor"_s});
        QString error;
        QVERIFY2(server.Start(&error), qPrintable(error));
        FtpTransport session(server.Settings()); // the usual 30 s limits
        const QString local = SparseFile(m_local.filePath(u"stalled.bin"_s), 64 << 20);
        QElapsedTimer clock;
        // Atomic because the canceller thread writes it.
        std::atomic<qint64> cancelledAt{-1};
        // Cancels from another thread after 1.5 s, while Upload blocks this one.
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            cancelledAt = clock.elapsed();
            session.RequestCancel();
        });
        clock.start();
        const RemoteResult result = session.Upload(local, u"/x.bin"_s, {});
        const qint64 endedAt = clock.elapsed();
        canceller.join();
        QCOMPARE(result.error, RemoteError::Cancelled);
        // The upload must end less than 1500 ms after the cancel; for example, cancelled at 1500
        // ms means ended before 3000 ms.
        QVERIFY2(endedAt - cancelledAt < 1500,
                 qPrintable(u"ended %1 ms after the cancel"_s.arg(endedAt - cancelledAt)));
    }

    // A server that takes the data slowly (a per-connection rate limit) holds what the system
    // buffered for a long time after the last byte left: that wait is the server working, not
    // a stall, and the send succeeds as curl's does.
    void rateLimitedSendSucceeds() {
        // Limits data to 250000 bytes per second on each connection.
        TestFtpServer server(TestFtpServer::Kind::Pyftpdlib, {u"--data-rate"_s, u"250000"_s});
        QString error;
        QVERIFY2(server.Start(&error), qPrintable(error));
        RemoteSettings settings = server.Settings();
        // The 1572864-byte file takes about 6.3 s at that rate, more than twice this 3 s limit.
        // Waiting while the server slowly reads what was already sent must therefore not count as
        // a stall.
        settings.stallTimeoutSeconds = 3;
        FtpTransport session(settings);
        const QByteArray contents = Pattern(1536 * 1024);
        int lastPercent = 0;
        const RemoteResult result =
            session.Upload(LocalFile(contents), u"/slow.bin"_s,
                           [&](const TransferProgress& step) { lastPercent = step.percent; });
        QVERIFY2(result.Ok(), qPrintable(result.message));
        // Progress must reach exactly 100 even though the last bytes left long before the server's
        // final reply.
        QCOMPARE(lastPercent, 100);
        QCOMPARE(FileBytes(server.RootPath() + u"/slow.bin"_s), contents);
    }

    // The server closes the data connection in the middle of a send: the send goes on from
    // what the server kept (APPE), the file reaches its name whole, its previous version stayed
    // online until then, and the progress ends at the whole file. Where the server tells a
    // checksum, the copy must match it too, or it never takes the name.
    void cutSendResumes_data() {
        // Options appended to the server's arguments. checksum[1] is the command name that must
        // then appear in the transcript.
        QTest::addColumn<QStringList>("checksum");
        QTest::addColumn<bool>("whole");
        QTest::newRow("size alone") << QStringList() << true;
        QTest::newRow("XSHA256 agrees") << QStringList{u"--checksum"_s, u"XSHA256"_s} << true;
        // The server is set to report a checksum that disagrees, so the resumed copy must never
        // take the name.
        QTest::newRow("XMD5 differs")
            << QStringList{u"--checksum"_s, u"XMD5"_s, u"--checksum-lies"_s} << false;
    }
    void cutSendResumes() {
        QFETCH(QStringList, checksum);
        QFETCH(bool, whole);
        // The server cuts the data connection after 1000000 bytes, so the 4194304-byte file needs
        // at least one resume.
        TestFtpServer server(TestFtpServer::Kind::Pyftpdlib,
                             QStringList{u"--cut-upload-after"_s, u"1000000"_s} + checksum);
        QString error;
        QVERIFY2(server.Start(&error), qPrintable(error));
        // The previous version, which must stay online until the whole new file is in place.
        WriteFileBytes(server.RootPath() + u"/gros.bin"_s, "ancienne version");
        FtpTransport session(server.Settings());
        const QByteArray contents = Pattern(4 * 1024 * 1024);
        qint64 lastDone = 0;
        const RemoteResult result =
            session.Upload(LocalFile(contents), u"/gros.bin"_s,
                           [&](const TransferProgress& step) { lastDone = step.callBytesDone; });
        const QString transcript = session.GetTranscript().Lines().join(u'\n');
        // APPE in the transcript proves the send resumed rather than restarted. With a checksum
        // row, the command must appear as sent, marked "> ".
        QVERIFY2(transcript.contains(u"APPE "_s), qPrintable(transcript));
        if (!checksum.isEmpty())
            QVERIFY2(transcript.contains(u"> "_s + checksum[1]), qPrintable(transcript));
        // callBytesDone must end at the full 4194304 bytes even though they went out over more
        // than one connection.
        if (whole) {
            QVERIFY2(result.Ok(), qPrintable(result.message));
            QCOMPARE(FileBytes(server.RootPath() + u"/gros.bin"_s), contents);
            QCOMPARE(lastDone, contents.size());
        } else {
            // A copy the server does not hold as sent never takes the name.
            QVERIFY(!result.Ok());
            QVERIFY2(result.message.contains(u"somme de contrôle"_s), qPrintable(result.message));
            QCOMPARE(FileBytes(server.RootPath() + u"/gros.bin"_s), QByteArray("ancienne version"));
        }
        // Whatever the outcome, the root holds only gros.bin, so no partial or hidden copy
        // survives.
        QCOMPARE(QDir(server.RootPath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"gros.bin"_s});
    }

    // The same for a download: the server closes the data connection in the middle, the
    // transfer goes on from the byte it reached (REST), and the local file is whole; where the
    // server tells checksums, a copy that differs from the server's never replaces the local one.
    void cutDownloadResumes_data() { cutSendResumes_data(); }
    void cutDownloadResumes() {
        QFETCH(QStringList, checksum);
        QFETCH(bool, whole);
        // The download is cut after 1000000 bytes of the 4 MiB file.
        TestFtpServer server(TestFtpServer::Kind::Pyftpdlib,
                             QStringList{u"--cut-download-after"_s, u"1000000"_s} + checksum);
        QString error;
        QVERIFY2(server.Start(&error), qPrintable(error));
        const QByteArray contents = Pattern(4 * 1024 * 1024);
        WriteFileBytes(server.RootPath() + u"/gros.bin"_s, contents);
        QTemporaryDir local;
        const QString copy = local.filePath(u"gros.bin"_s);
        // An earlier local copy, which must survive untouched when the checksum disagrees.
        WriteFileBytes(copy, "copie d'avant");
        FtpTransport session(server.Settings());
        int lastPercent = 0;
        const RemoteResult result = session.DownloadToFile(
            u"/gros.bin"_s, copy, [&](const TransferProgress& step) { lastPercent = step.percent; },
            RemoteSession::LocalCopy::Kept);
        const QString transcript = session.GetTranscript().Lines().join(u'\n');
        // Requires REST with a non-zero offset, meaning the download continued from a byte it had
        // reached.
        QVERIFY2(transcript.contains(QRegularExpression(u"> REST [1-9]"_s)),
                 qPrintable(transcript));
        if (!checksum.isEmpty())
            QVERIFY2(transcript.contains(u"> "_s + checksum[1]), qPrintable(transcript));
        if (whole) {
            QVERIFY2(result.Ok(), qPrintable(result.message));
            QCOMPARE(FileBytes(copy), contents);
            QCOMPARE(lastPercent, 100);
        } else {
            QVERIFY(!result.Ok());
            QVERIFY2(result.message.contains(u"somme de contrôle"_s), qPrintable(result.message));
            QCOMPARE(FileBytes(copy), QByteArray("copie d'avant"));
        }
        // No temporary file may remain beside the local copy in either outcome.
        QCOMPARE(QDir(local.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"gros.bin"_s});
    }

    // A send stopped while its last bytes wait in the buffers, with the server still to give
    // its final reply: the next operations get their own replies, not that one.
    void stoppedSendLeavesTheSessionInStep() {
        // 200000 bytes per second is slow enough that the server's final reply is still pending
        // when progress passes 99%.
        TestFtpServer server(TestFtpServer::Kind::Pyftpdlib, {u"--data-rate"_s, u"200000"_s});
        QString error;
        QVERIFY2(server.Start(&error), qPrintable(error));
        WriteFileBytes(server.RootPath() + u"/page.html"_s, "<p>en ligne</p>");
        FtpTransport session(Quick(server.Settings()));
        const QByteArray contents = Pattern(1024 * 1024);
        const RemoteResult stopped =
            session.Upload(LocalFile(contents), u"/big.bin"_s, [&](const TransferProgress& step) {
                // Cancelling at 99% aims at the window where nearly everything is sent and the
                // final reply has not yet been read.
                if (step.percent >= 99)
                    session.RequestCancel();
            });
        QCOMPARE(stopped.error, RemoteError::Cancelled);
        // A fresh token is installed before the session is reused, leaving behind the cancel
        // requested during the send.
        session.UseCancelToken(CancelToken());
        QByteArray received;
        const RemoteResult read = session.Download(u"/page.html"_s,
                                                   [&](const char* data, qsizetype size) {
                                                       received.append(data, size);
                                                       return true;
                                                   },
                                                   {});
        QVERIFY2(read.Ok(), qPrintable(read.message));
        // The exact page content shows the bytes came from this RETR, not mixed with the late
        // reply to the stopped STOR.
        QCOMPARE(received, QByteArray("<p>en ligne</p>"));
        const RemoteResult sent = session.Upload(LocalFile("petit"), u"/petit.txt"_s, {});
        QVERIFY2(sent.Ok(), qPrintable(sent.message));
        QCOMPARE(FileBytes(server.RootPath() + u"/petit.txt"_s), QByteArray("petit"));
        // The cancelled upload must not appear under its public name.
        QVERIFY(!QFile::exists(server.RootPath() + u"/big.bin"_s));
    }

    void tricklingListingTimesOut() {
        // trickle-list scripts a listing that arrives too slowly to finish.
        TestFtpServer server(TestFtpServer::Kind::Hostile, {u"trickle-list"_s});
        QString error;
        QVERIFY2(server.Start(&error), qPrintable(error));
        RemoteSettings settings = server.Settings();
        // A 2 s stall limit, so the test ends quickly.
        settings.stallTimeoutSeconds = 2;
        FtpTransport session(settings);
        RemoteEntries listed;
        QElapsedTimer clock;
        clock.start();
        const RemoteResult result = session.List(u"/"_s, listed);
        QCOMPARE(result.error, RemoteError::TimedOut);
        // The listing must give up well before 8000 ms, four times the stall limit.
        QVERIFY2(clock.elapsed() < 8000, qPrintable(u"%1 ms"_s.arg(clock.elapsed())));
    }
};

// A custom main, so the same binary can also act as the killed child; that path sets up curl
// itself because initTestCase does not run there.
int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsSet("KESTRANE_CHILD_UPLOAD")) {
        QCoreApplication app(argc, argv);
        curl_global_init(CURL_GLOBAL_ALL);
        return RunChildUpload();
    }
    QCoreApplication app(argc, argv);
    TestDataSafety test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_datasafety.moc"
