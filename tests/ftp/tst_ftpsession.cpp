// The FTP engine against real servers (pyftpdlib and vsftpd), in passive and active mode.
#include "FileBytes.h"
#include "TestFtpServer.h"
#include "remote/RemoteSession.h"
#include "remote/ftp/FtpTransport.h"

#include <QTcpServer>
#include <QtTest>
#include <curl/curl.h>
#include <thread>

using namespace kestrane;
using namespace Qt::StringLiterals;

namespace {

// A linear search for an exact name. The pointer refers into entries and stays valid only while
// that list is unchanged; nullptr means no entry has that name.
const RemoteEntry* Find(const RemoteEntries& entries, const QString& name) {
    for (const RemoteEntry& entry : entries) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

} // namespace

// Every slot runs once for each of the four global rows: two servers, each in passive and active
// mode.
class TestFtpSession : public QObject {
    Q_OBJECT
private:
    // Indexed by the row's kind, 0 for pyftpdlib and 1 for vsftpd. An entry may be null when that
    // server could not start.
    TestFtpServer::Pair m_servers;
    QTemporaryDir m_local;
    int m_rowCounter = 0;

    TestFtpServer& Server() {
        // Picks the server for the current global row.
        QFETCH_GLOBAL(int, kind);
        return *m_servers[kind];
    }
    // Copies the server's settings with the row's passive flag and 10 s timeouts, so a stuck
    // exchange fails the row instead of hanging it.
    RemoteSettings Settings() {
        QFETCH_GLOBAL(bool, passive);
        RemoteSettings settings = Server().Settings();
        settings.passive = passive;
        settings.connectTimeoutSeconds = 10;
        settings.stallTimeoutSeconds = 10;
        return settings;
    }
    // A fresh folder of the server's root for one test row, owned by the server's user.
    QString RowFolder() {
        // The counter runs across all slots and rows, so each call gets a new name (row1, row2, …)
        // and rows never see each other's files.
        const QString name = u"row%1"_s.arg(++m_rowCounter);
        QDir(Server().RootPath()).mkdir(name);
        Server().GrantFilesToServer();
        return name;
    }

private slots:
    void initTestCase() {
        curl_global_init(CURL_GLOBAL_ALL);
        QString error;
        // Only the pyftpdlib server is required here. A missing vsftpd server is handled row by
        // row in init.
        m_servers = TestFtpServer::StartBothKinds(&error);
        QVERIFY2(m_servers[0], qPrintable(error));
    }
    void cleanupTestCase() { curl_global_cleanup(); }
    // Runs before every slot of every row and skips rows whose server is not running.
    void init() {
        QFETCH_GLOBAL(int, kind);
        if (!m_servers[kind])
            QSKIP("vsftpd needs root");
    }

    // Global data: these columns are read with QFETCH_GLOBAL in Server, Settings and init.
    void initTestCase_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("passive");
        QTest::newRow("pyftpdlib passive") << 0 << true;
        QTest::newRow("pyftpdlib active") << 0 << false;
        QTest::newRow("vsftpd passive") << 1 << true;
        QTest::newRow("vsftpd active") << 1 << false;
    }

    void login() {
        // Connect is called explicitly. The home path must be "/", and MLSD support is expected
        // from pyftpdlib only.
        FtpTransport session(Settings());
        QVERIFY2(session.Connect().Ok(), qPrintable(session.LastResponse()));
        QVERIFY(session.IsConnected());
        QCOMPARE(session.HomePath(), u"/"_s);
        QCOMPARE(session.SupportsMlsd(), Server().GetKind() == TestFtpServer::Kind::Pyftpdlib);

        RemoteSettings wrong = Settings();
        wrong.password = u"mauvais"_s;
        FtpTransport refused(wrong);
        // A wrong password gives LoginRefused with the server's 530 reply and leaves the transport
        // disconnected.
        const RemoteResult result = refused.Connect();
        QCOMPARE(result.error, RemoteError::LoginRefused);
        QVERIFY2(refused.LastResponse().startsWith(u"530"_s), qPrintable(refused.LastResponse()));
        QVERIFY(!refused.IsConnected());
    }

    void folderAndFileOperations() {
        const QString base = u"/"_s + RowFolder();
        FtpTransport session(Settings());
        // There is no Connect call: the first command opens the session itself.
        QVERIFY(session.MakeFolder(base + u"/neuf"_s).Ok());
        const RemoteResult again = session.MakeFolder(base + u"/neuf"_s);
        QCOMPARE(again.error, RemoteError::Refused);
        // reply carries the numeric server code of the refusal.
        QCOMPARE(again.reply, 550);
        QVERIFY(session.IsConnected()); // a refused command keeps the session

        // The file is written straight on disk, so the folder is not empty and RemoveFolder is
        // refused. Renames into a missing folder or from a missing name are refused too.
        QVERIFY(WriteFileBytes(Server().RootPath() + base + u"/neuf/f.txt"_s, "abc"));
        Server().GrantFilesToServer();
        QCOMPARE(session.RemoveFolder(base + u"/neuf"_s).error, RemoteError::Refused);
        QCOMPARE(session.DeleteFile(base + u"/absent.txt"_s).error, RemoteError::Refused);
        QCOMPARE(session.Rename(base + u"/neuf/f.txt"_s, base + u"/nulle/part/f.txt"_s).error,
                 RemoteError::Refused);
        QCOMPARE(session.Rename(base + u"/absent"_s, base + u"/autre"_s).error,
                 RemoteError::Refused);

        QVERIFY(session.Rename(base + u"/neuf/f.txt"_s, base + u"/g.txt"_s).Ok());
        QVERIFY(QFile::exists(Server().RootPath() + base + u"/g.txt"_s));
        QVERIFY(session.RemoveFolder(base + u"/neuf"_s).Ok());
        QVERIFY(session.DeleteFile(base + u"/g.txt"_s).Ok());
        QVERIFY(QDir(Server().RootPath() + base).isEmpty());

        // A failed ChangeFolder leaves the current folder unchanged, and later relative paths
        // resolve against it.
        QVERIFY(session.ChangeFolder(base).Ok());
        QCOMPARE(session.CurrentFolder(), base);
        QCOMPARE(session.ChangeFolder(u"absent"_s).error, RemoteError::Refused);
        QCOMPARE(session.CurrentFolder(), base);
        QVERIFY(session.MakeFolder(u"relatif"_s).Ok()); // relative to the current folder
        QVERIFY(QFileInfo(Server().RootPath() + base + u"/relatif"_s).isDir());
    }

    // Four entries are expected: a folder with a space, an accented name, a hidden file and a
    // sparse file. The sparse file has 3 * 1024^3 + 5 = 3221225477 bytes, past the 32-bit range.
    void listing() {
        const QString base = u"/"_s + RowFolder();
        const QString root = Server().RootPath() + base;
        QDir(root).mkdir(u"Mes images"_s);
        QVERIFY(WriteFileBytes(root + u"/été à l'école.txt"_s, "12345"));
        QVERIFY(WriteFileBytes(root + u"/.htaccess"_s, "x"));
        {
            QFile sparse(root + u"/grand.iso"_s);
            QVERIFY(sparse.open(QIODevice::WriteOnly));
            QVERIFY(sparse.resize(qint64(3) * 1024 * 1024 * 1024 + 5)); // sparse: no disk used
        }
        Server().GrantFilesToServer();

        FtpTransport session(Settings());
        RemoteEntries entries;
        QVERIFY2(session.List(base, entries).Ok(), qPrintable(session.LastResponse()));
        QCOMPARE(entries.size(), 4);
        const RemoteEntry* folder = Find(entries, u"Mes images"_s);
        QVERIFY(folder && folder->IsFolder());
        const RemoteEntry* accented = Find(entries, u"été à l'école.txt"_s);
        QVERIFY(accented && !accented->IsFolder());
        QCOMPARE(accented->size, qint64(5));
        QVERIFY(accented->modified.isValid());
        // The bound of 24 h plus 60 s accepts a reported time up to a day away from local time.
        QVERIFY(qAbs(accented->modified.secsTo(QDateTime::currentDateTime())) < 24 * 3600 + 60);
        QVERIFY(Find(entries, u".htaccess"_s));
        QCOMPARE(Find(entries, u"grand.iso"_s)->size, qint64(3) * 1024 * 1024 * 1024 + 5);

        // FileInfo fills size and modified through its out parameters. For an absent file it
        // returns NotFound and sets size to -1, overwriting the 3221225477 left there.
        qint64 size = 0;
        QDateTime modified;
        QVERIFY(session.FileInfo(base + u"/grand.iso"_s, size, modified).Ok());
        QCOMPARE(size, qint64(3) * 1024 * 1024 * 1024 + 5);
        QCOMPARE(session.FileInfo(base + u"/absent"_s, size, modified).error,
                 RemoteError::NotFound);
        QCOMPARE(size, qint64(-1));
        // A failed List leaves the session usable. The next List of the empty folder succeeds and
        // replaces the old entries with none.
        QCOMPARE(session.List(base + u"/absent"_s, entries).Ok(), false);
        QVERIFY(session.List(base + u"/Mes images"_s, entries).Ok()); // still usable
        QVERIFY(entries.isEmpty());
    }

    void sendAndReceive() {
        const QString base = u"/"_s + RowFolder();
        // 5 * 1024 * 1024 + 17 = 5242897 bytes, a size that is not a round number of blocks. The
        // local names carry spaces and the remote name a ç.
        const QByteArray data = Pattern(5 * 1024 * 1024 + 17);
        const QString local = m_local.filePath(u"envoi %1.bin"_s.arg(m_rowCounter));
        QVERIFY(WriteFileBytes(local, data));

        FtpTransport session(Settings());
        QList<TransferProgress> steps;
        const auto record = [&](const TransferProgress& p) {
            steps.append(p);
        };
        QVERIFY2(session.Upload(local, base + u"/reçu.bin"_s, record).Ok(),
                 qPrintable(session.LastResponse()));
        QCOMPARE(FileBytes(Server().RootPath() + base + u"/reçu.bin"_s), data);
        QVERIFY(!steps.isEmpty());
        // Progress must never go backwards and must end at the full size, with fileSize equal to
        // it.
        for (qsizetype i = 1; i < steps.size(); ++i)
            QVERIFY(steps[i].fileBytesDone >= steps[i - 1].fileBytesDone);
        QCOMPARE(steps.last().fileBytesDone, qint64(data.size()));
        QCOMPARE(steps.last().fileSize, qint64(data.size()));
        QCOMPARE(steps.last().percent, 100);

        steps.clear();
        const QString back = m_local.filePath(u"retour %1.bin"_s.arg(m_rowCounter));
        QVERIFY(session.DownloadToFile(base + u"/reçu.bin"_s, back, record).Ok());
        QCOMPARE(FileBytes(back), data);
        QCOMPARE(steps.last().fileBytesDone, qint64(data.size()));
        QCOMPARE(steps.last().fileSize, qint64(data.size()));

        // A replacing send puts the new version in place and leaves no temporary file.
        const QString replaced = m_local.filePath(u"nouveau %1.txt"_s.arg(m_rowCounter));
        QVERIFY(WriteFileBytes(replaced, "nouvelle version"));
        // An empty callback is accepted when no progress is wanted.
        QVERIFY(session.Upload(replaced, base + u"/reçu.bin"_s, {}).Ok());
        QCOMPARE(FileBytes(Server().RootPath() + base + u"/reçu.bin"_s),
                 QByteArray("nouvelle version"));
        // After replacing the file, the only file in the folder is reçu.bin: no temporary copy
        // remains.
        QCOMPARE(QDir(Server().RootPath() + base).entryList(QDir::Files),
                 QStringList{u"reçu.bin"_s});

        // A failed download leaves an existing local file as it was.
        QVERIFY(!session.DownloadToFile(base + u"/absent"_s, back, record).Ok());
        QCOMPARE(FileBytes(back), data);
        // A missing local source is reported as LocalFile, not as a server error.
        QCOMPARE(session.Upload(m_local.filePath(u"absent"_s), base + u"/x"_s, {}).error,
                 RemoteError::LocalFile);
    }

    void cancelEndsTheTransferAtOnce() {
        const QString base = u"/"_s + RowFolder();
        const QString local = m_local.filePath(u"gros %1.bin"_s.arg(m_rowCounter));
        {
            QFile big(local);
            QVERIFY(big.open(QIODevice::WriteOnly));
            big.resize(qint64(4) * 1024 * 1024 * 1024);
        }
        FtpTransport session(Settings());
        QVERIFY(session.Connect().Ok());
        QElapsedTimer clock;
        qint64 cancelledAt = -1;
        // Another thread asks for the cancel 300 ms in. cancelledAt is read only after join, so
        // the two threads never use it at the same time.
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            cancelledAt = clock.elapsed();
            session.RequestCancel();
        });
        clock.start();
        const RemoteResult result = session.Upload(local, base + u"/gros.bin"_s, {});
        const qint64 endedAt = clock.elapsed();
        canceller.join();
        QCOMPARE(result.error, RemoteError::Cancelled);
        // Upload must return within 1 s of the cancel request, not after the 4 GiB are sent.
        QVERIFY2(endedAt - cancelledAt < 1000, qPrintable(u"%1 ms"_s.arg(endedAt - cancelledAt)));
        // The cancel stays on the token, so even Connect fails until a fresh token is installed.
        QVERIFY(!session.Connect().Ok());      // the cancel stays: nothing more starts
        session.UseCancelToken(CancelToken()); // the next piece of work has its own
        QVERIFY(session.Connect().Ok());       // and the session goes on
        RemoteEntries entries;
        QVERIFY(session.List(base, entries).Ok());
    }
};

// A server that accepts connections and never says a word.
class TestFtpTimeouts : public QObject {
    Q_OBJECT
private slots:
    // QTcpServer only accepts while this thread runs its event loop, so Connect runs on another
    // thread while qWait turns the loop. code stays -1 until that thread stores its result, which
    // is why it is atomic.
    void silentServerTimesOut() {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        RemoteSettings settings;
        settings.host = u"127.0.0.1"_s;
        settings.port = silent.serverPort();
        settings.user = u"u"_s;
        settings.password = u"p"_s;
        settings.connectTimeoutSeconds = 1;
        settings.stallTimeoutSeconds = 1;
        FtpTransport session(settings);
        QElapsedTimer clock;
        clock.start();
        std::atomic<int> code{-1};
        std::thread attempt([&] { code = static_cast<int>(session.Connect().error); });
        while (code < 0 && clock.elapsed() < 20000)
            QTest::qWait(20); // lets the server accept
        attempt.join();
        // With 1 s timeouts against a server that never replies, Connect must end TimedOut well
        // within 5 s.
        QCOMPARE(static_cast<RemoteError>(code.load()), RemoteError::TimedOut);
        QVERIFY(clock.elapsed() < 5000);
    }
};

// QCoreApplication provides the event loop both classes need. The two exit codes are OR-ed, so the
// result is non-zero if either class fails.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    TestFtpSession session;
    TestFtpTimeouts timeouts;
    return QTest::qExec(&session, argc, argv) | QTest::qExec(&timeouts, argc, argv);
}

#include "tst_ftpsession.moc"
