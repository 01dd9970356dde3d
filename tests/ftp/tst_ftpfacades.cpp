// The two connections the windows use, on a real server: each operation is a job that reports
// its error number, progress and end by signals while the caller's event loop runs; the
// control's state and last reply follow the jobs; cancels win whenever they come.
#include "TestDataFolder.h"
#include "TestFtpServer.h"
#include "remote/FtpControl.h"
#include "remote/InternetSession.h"
#include "remote/Transcript.h"
#include "remote/ftp/FtpTransport.h"

#include <QtTest>
#include <curl/curl.h>

using namespace kestrane;
using namespace Qt::StringLiterals;

namespace {

// Waits (the event loop running) for the job's end; its error.
RemoteError Outcome(RemoteJob* job) {
    // QTest::qWaitFor runs the event loop until the job says it has finished or 20 s pass. A
    // timeout is returned as RemoteError::Protocol, so a job that never ends cannot pass as None
    // or Cancelled.
    if (!QTest::qWaitFor([job] { return job->IsFinished(); }, 20000))
        return RemoteError::Protocol;
    return job->Result().error;
}

} // namespace

// The slots run in declaration order against the one pyftpdlib server started in initTestCase.
// They share m_server and m_local, so files one slot leaves on the server are still there in the
// next.
class TestFtpFacades : public QObject {
    Q_OBJECT
private:
    // One server serves the whole class; it is started once in initTestCase.
    TestFtpServer m_server{TestFtpServer::Kind::Pyftpdlib};
    // Holds the local files the slots create; the QTemporaryDir removes them when the test object
    // is destroyed.
    QTemporaryDir m_local;

    // Makes a 4 GiB file by resizing it rather than writing its bytes, so a send of it is still
    // running when a cancel arrives. qint64(4) keeps the product 4 * 1024^3 = 4294967296 in 64
    // bits; an int product would overflow.
    QString BigLocalFile(const QString& name) {
        const QString local = m_local.filePath(name);
        QFile big(local);
        big.open(QIODevice::WriteOnly);
        big.resize(qint64(4) * 1024 * 1024 * 1024);
        return local;
    }

private slots:
    // libcurl must be set up before any transport uses it; cleanupTestCase undoes this after the
    // last slot.
    void initTestCase() {
        curl_global_init(CURL_GLOBAL_ALL);
        QString error;
        QVERIFY2(m_server.Start(&error), qPrintable(error));
    }
    void cleanupTestCase() { curl_global_cleanup(); }

    // State goes from 0 before login, to 1 while the login job runs, to 2 once it has ended, and
    // back to 0 after the disconnect job.
    void controlOperations() {
        FtpControl control;
        QCOMPARE(control.State(), 0);
        // ConnectFTP returns the job at once, so the check that follows sees the control busy
        // before the event loop has turned.
        RemoteTask* login = ConnectFTP(control, m_server.Profile(), this);
        QCOMPARE(control.State(), 1); // busy until the job ends
        QCOMPARE(Outcome(login), RemoteError::None);
        QCOMPARE(control.State(), 2);
        QCOMPARE(control.CurrentFolder(), u"/"_s);
        QCOMPARE(Outcome(control.CreateFolder(u"/site"_s, this)), RemoteError::None);
        // Creating an existing folder fails. LastResponse then holds the server's 550 reply and
        // LastError is non-zero; the next successful job brings LastError back to 0, so both
        // follow the latest job only.
        QVERIFY(Outcome(control.CreateFolder(u"/site"_s, this)) != RemoteError::None);
        QVERIFY2(control.LastResponse().startsWith(u"550"_s), qPrintable(control.LastResponse()));
        QVERIFY(control.LastError() != 0);
        QCOMPARE(Outcome(control.CreateFolder(u"/site/images"_s, this)), RemoteError::None);
        QCOMPARE(control.LastError(), 0);
        QCOMPARE(Outcome(control.ChangeFolder(u"/site"_s, this)), RemoteError::None);
        QCOMPARE(control.CurrentFolder(), u"/site"_s);

        const QString local = m_local.filePath(u"page.html"_s);
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(3 * 1024 * 1024, 'p'));
        file.close();

        QList<TransferProgress> steps;
        // The progress connection is made right after SendFile returns. Signals are only delivered
        // once Outcome runs the event loop, so none are missed.
        RemoteTask* send = control.SendFile(local, u"/site/page.html"_s, this);
        connect(send, &RemoteJob::progress, this,
                [&](const TransferProgress& step) { steps.append(step); });
        QCOMPARE(Outcome(send), RemoteError::None);
        QVERIFY(!steps.isEmpty());
        // QTRY_COMPARE keeps running the event loop, so a last progress step delivered after the
        // end is still counted: 3 * 1024 * 1024 = 3145728 bytes, at 100 percent.
        QTRY_COMPARE(steps.last().fileBytesDone, qint64(3 * 1024 * 1024));
        QCOMPARE(steps.last().percent, 100);

        // The folder now holds the images folder and page.html, so there are 2 entries. Kind 1
        // marks the folder and 0 the file, whose size must be the 3145728 bytes sent.
        ListJob* list = control.FolderContents(u"/site"_s, this);
        QCOMPARE(Outcome(list), RemoteError::None);
        const QList<FolderEntry> contents = list->Contents();
        QCOMPARE(contents.size(), 2);
        for (const FolderEntry& entry : contents) {
            QCOMPARE(entry.kind, entry.name == u"images"_s ? 1 : 0);
            if (entry.kind == 0)
                QCOMPARE(entry.size, qint64(3 * 1024 * 1024));
        }
        // The rename moves the file into images, so it must be deleted before RemoveFolder can
        // empty that folder away. The second delete fails because the file is already gone.
        QCOMPARE(Outcome(control.Rename(u"/site/page.html"_s, u"/site/images/page.html"_s, this)),
                 RemoteError::None);
        QCOMPARE(Outcome(control.DeleteFile(u"/site/images/page.html"_s, this)), RemoteError::None);
        QVERIFY(Outcome(control.DeleteFile(u"/site/images/page.html"_s, this)) !=
                RemoteError::None);
        QCOMPARE(Outcome(control.RemoveFolder(u"/site/images"_s, this)), RemoteError::None);

        // After the disconnect job the state is back to 0, as before login.
        QCOMPARE(Outcome(DisConnectFTP(control, this)), RemoteError::None);
        QCOMPARE(control.State(), 0);
    }

    // A cancel wins whenever it comes: before the job starts, and while it sends.
    void cancelsWin() {
        FtpControl control;
        // The login job is still running, so this send waits behind it. Cancelling it there must
        // end it as Cancelled without it ever starting.
        RemoteTask* login = ConnectFTP(control, m_server.Profile(), this);
        RemoteTask* queued = control.SendFile(BigLocalFile(u"avant.bin"_s), u"/avant.bin"_s, this);
        queued->Cancel(); // before it could start
        QCOMPARE(Outcome(login), RemoteError::None);
        QCOMPARE(Outcome(queued), RemoteError::Cancelled);
        // No file matching *avant*, hidden ones included, exists in the server root: the queued
        // job never opened a remote file.
        QVERIFY(QDir(m_server.RootPath())
                    .entryList({u"*avant*"_s}, QDir::Files | QDir::Hidden)
                    .isEmpty());

        RemoteTask* send = control.SendFile(BigLocalFile(u"gros.bin"_s), u"/gros.bin"_s, this);
        // Runs on each progress signal of the send. The first one proves the transfer is under way
        // and aborts it mid-send.
        connect(send, &RemoteJob::progress, this, [&] {
            QCOMPARE(control.State(), 1); // busy while sending
            control.Abort();
        });
        QCOMPARE(Outcome(send), RemoteError::Cancelled);
        // After the abort the control may have dropped the connection (0) or kept it (2); both are
        // accepted.
        QVERIFY(control.State() == 0 || control.State() == 2);
        // Nothing is left: neither a partial file under the name nor its temporary file.
        QVERIFY(!QFile::exists(m_server.RootPath() + u"/gros.bin"_s));
        // The upload goes through a temporary *.kestrane-part name, and the cancel must remove
        // that too.
        QVERIFY(QDir(m_server.RootPath())
                    .entryList({u"*.kestrane-part"_s}, QDir::Files | QDir::Hidden)
                    .isEmpty());
        // The next job is not touched by the cancel of the one before.
        QCOMPARE(Outcome(ConnectFTP(control, m_server.Profile(), this)), RemoteError::None);
    }

    // A job destroyed while it runs is cancelled and waited for: nothing is left running.
    void destroyingARunningJobCancelsIt() {
        // No login job here: SetSettings alone gives SendFile what it needs to connect and start
        // sending by itself.
        FtpControl control;
        control.SetSettings(m_server.Settings());
        QElapsedTimer clock;
        {
            // Parent is nullptr, so the unique_ptr is the only owner and the end of the block
            // destroys the job mid-transfer.
            std::unique_ptr<RemoteTask> send(
                control.SendFile(BigLocalFile(u"detruit.bin"_s), u"/detruit.bin"_s, nullptr));
            bool sending = false;
            connect(send.get(), &RemoteJob::progress, this, [&] { sending = true; });
            // Runs the event loop until the first progress signal, so the job is destroyed while
            // it is really sending.
            QTRY_VERIFY(sending);
            // The clock starts just before the destructor runs. The check after the block shows
            // the destructor returned within 2 s instead of waiting out the 4 GiB upload.
            clock.start();
        }
        QVERIFY2(clock.elapsed() < 2000, qPrintable(u"%1 ms"_s.arg(clock.elapsed())));
        // The control may stay busy briefly after the destruction, but it must become idle within
        // 5 s.
        QVERIFY(!control.Busy() || QTest::qWaitFor([&] { return !control.Busy(); }, 5000));
        QVERIFY(!QFile::exists(m_server.RootPath() + u"/detruit.bin"_s));
    }

    void refusedLogin() {
        // A wrong password makes both front ends fail. FtpControl returns to state 0, and
        // InternetSession is left without a connection; both keep the server's 530 reply.
        ConnectionProfile profile = m_server.Profile();
        profile.password = u"faux"_s;
        FtpControl control;
        QCOMPARE(Outcome(ConnectFTP(control, profile, this)), RemoteError::LoginRefused);
        QCOMPARE(control.State(), 0);
        QVERIFY(control.LastResponse().startsWith(u"530"_s));

        InternetSession session;
        // OpenInternet must succeed before Connect; SettingsOf turns the profile into the settings
        // Connect takes.
        QVERIFY(session.OpenInternet());
        QVERIFY(Outcome(session.Connect(SettingsOf(profile), this)) != RemoteError::None);
        QVERIFY(!session.HasConnection());
        QVERIFY(session.LastResponse().startsWith(u"530"_s));
    }

    // With the option on, each job's exchange goes to the trace file of the data folder: the
    // password never, the older half kept aside once the file is full.
    void traceFile() {
        const auto data = UseFreshDataFolder(false);
        const QString trace = QDir(DataFolder()).filePath(u"Kestrane-trace.log"_s);
        ConnectionProfile profile = m_server.Profile();
        profile.password = u"Tr4ce-secret"_s;
        InternetSession session;
        QVERIFY(session.OpenInternet());
        // The password was changed, so each Connect here ends with a 530 refusal. That exchange is
        // still traced when the option is on, and with the option off no trace file appears.
        SetTraceFileWanted(false);
        Outcome(session.Connect(SettingsOf(profile), this));
        QVERIFY(!QFile::exists(trace));

        SetTraceFileWanted(true);
        Outcome(session.Connect(SettingsOf(profile), this));
        QFile file(trace);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        file.close();
        // Each exchange starts with a "--- " line naming user@host. The PASS command is written
        // masked as "****", and the password never appears.
        QVERIFY2(text.startsWith(u"--- "_s) && text.contains(m_server.User() + u"@127.0.0.1"_s),
                 qPrintable(text));
        QVERIFY2(text.contains(u"> PASS ****"_s) && text.contains(u"< 530"_s), qPrintable(text));
        QVERIFY(!text.contains(u"Tr4ce-secret"_s));
        // The masked permissions must be empty: neither the group nor others may read the trace.
        QCOMPARE(QFileInfo(trace).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());

        // Filled to its bound: the next exchange starts a new file, the old one kept as ".1".
        QVERIFY(file.open(QIODevice::Append));
        file.write(QByteArray(1024 * 1024, 'x'));
        file.close();
        Outcome(session.Connect(SettingsOf(profile), this));
        // The option is turned off again so later slots write no trace.
        SetTraceFileWanted(false);
        QVERIFY(QFileInfo(trace).size() < 64 * 1024);
        QVERIFY(QFileInfo(trace + u".1"_s).size() > 1024 * 1024);
    }

    void internetSession() {
        // The tree is built straight on the server's disk. index.html holds
        // "<html>bonjour</html>", which is 6 + 7 + 7 = 20 bytes, the size the size and read jobs
        // must report.
        QDir(m_server.RootPath()).mkpath(u"www/css"_s);
        QDir(m_server.RootPath()).mkpath(u"www/images"_s);
        QFile page(m_server.RootPath() + u"/www/index.html"_s);
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html>bonjour</html>");
        page.close();

        InternetSession session;
        QVERIFY(session.OpenInternet());
        QCOMPARE(Outcome(session.Connect(m_server.Settings(), this)), RemoteError::None);
        QVERIFY(session.HasConnection());
        // At the account's top, CurrentFtpDir is an empty string rather than "/".
        QCOMPARE(session.CurrentFtpDir(), QString()); // the account's top is the root
        ListJob* list = session.ListFolder(u"/www"_s, this);
        QCOMPARE(Outcome(list), RemoteError::None);
        // The listing order is not fixed, so the folder names are sorted before they are compared.
        QStringList folders = list->Subfolders();
        folders.sort();
        QCOMPARE(folders, (QStringList{u"css"_s, u"images"_s}));
        FileInfoJob* size = session.FileSize(u"/www/index.html"_s, this);
        QCOMPARE(Outcome(size), RemoteError::None);
        QCOMPARE(size->Size(), qint64(20));
        // For an absent file only Size matters: it is -1, whatever the job's error.
        FileInfoJob* absent = session.FileSize(u"/www/absent.html"_s, this);
        Outcome(absent);
        QCOMPARE(absent->Size(), qint64(-1));
        ReadFileJob* read = session.ReadFile(u"/www/index.html"_s, this);
        QCOMPARE(Outcome(read), RemoteError::None);
        QCOMPARE(read->Contents(), QByteArray("<html>bonjour</html>"));
        // The literal's bytes, é included, are written as they are and must read back identical.
        QCOMPARE(Outcome(session.WriteFile(u"/www/neuf.html"_s, "<p>é</p>", this)),
                 RemoteError::None);
        read = session.ReadFile(u"/www/neuf.html"_s, this);
        QCOMPARE(Outcome(read), RemoteError::None);
        QCOMPARE(read->Contents(), QByteArray("<p>é</p>"));
        const QString local = m_local.filePath(u"copie.html"_s);
        QCOMPARE(Outcome(session.ReceiveFile(u"/www/index.html"_s, local, this)),
                 RemoteError::None);
        QCOMPARE(QFileInfo(local).size(), qint64(20));
        QCOMPARE(Outcome(session.SendFile(local, u"/www/css/copie.html"_s, this)),
                 RemoteError::None);
        QVERIFY(QFile::exists(m_server.RootPath() + u"/www/css/copie.html"_s));

        // After CloseConnection, EnsureConnection connects again with the settings of the earlier
        // Connect. CloseInternet then closes the session itself.
        QCOMPARE(Outcome(session.CloseConnection(this)), RemoteError::None);
        QVERIFY(!session.HasConnection());
        QCOMPARE(Outcome(session.EnsureConnection(this)), RemoteError::None);
        QVERIFY(session.HasConnection());
        session.CloseInternet();
        QVERIFY(!session.IsOpen());
    }
};

QTEST_GUILESS_MAIN(TestFtpFacades)
#include "tst_ftpfacades.moc"
