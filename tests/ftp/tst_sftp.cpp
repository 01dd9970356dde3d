// SFTP against OpenSSH's sshd: the host key is checked before any name or password leaves, a
// password or a key logs in, the account's folder is the top of the site, and the session's
// operations and the safe send work on a server that refuses to rename onto an existing file.
#include "FileBytes.h"
#include "TestFtpServer.h"
#include "remote/RemoteSession.h"
#include "remote/RemoteSessionFactory.h"

#include <QBuffer>
#include <QDir>
#include <QtTest>
#include <curl/curl.h>

using namespace kestrane;
using namespace Qt::StringLiterals;

namespace {

RemoteResult Send(RemoteSession& session, const QByteArray& bytes, const QString& path) {
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    return session.Upload(source, bytes.size(), path, {});
}

QByteArray Fetch(RemoteSession& session, const QString& path, RemoteResult* result = nullptr) {
    QByteArray received;
    const RemoteResult got = session.Download(path,
                                              [&](const char* data, qsizetype size) {
                                                  received.append(data, size);
                                                  return true;
                                              },
                                              {});
    if (result)
        *result = got;
    return received;
}

} // namespace

class TestSftp : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestFtpServer> m_server;

    RemoteSettings Trusted() const {
        RemoteSettings settings = m_server->Settings();
        settings.pinnedFingerprint = m_server->HostKeyFingerprint();
        return settings;
    }
    QString Local(const QString& name) const { return QDir(m_server->RootPath()).filePath(name); }
    // What sshd logged since `from` characters: any sign of a login tried.
    QString LoginTraces(qsizetype from) const {
        const QString log = m_server->ProtocolLog().mid(from);
        QStringList traces;
        for (const QString& line : log.split(u'\n')) {
            if (line.contains(u"Failed"_s) || line.contains(u"Accepted"_s) ||
                line.contains(u"password"_s) || line.contains(m_server->User()))
                traces.append(line);
        }
        return traces.join(u'\n');
    }

private slots:
    void initTestCase() {
        curl_global_init(CURL_GLOBAL_ALL);
        if (!TestFtpServer::Available(TestFtpServer::Kind::Sshd))
            QSKIP("sshd needs root");
        m_server = std::make_unique<TestFtpServer>(TestFtpServer::Kind::Sshd);
        QString error;
        QVERIFY2(m_server->Start(&error), qPrintable(error));
        QVERIFY(m_server->HostKeyFingerprint().startsWith(u"SHA256:"_s));
    }
    void cleanupTestCase() { curl_global_cleanup(); }

    // A key not yet trusted, or not the one trusted: the connection ends before the login, the
    // key's type and fingerprint are there to decide on, and sshd never heard of the user.
    void hostKeyIsCheckedBeforeTheLogin_data() {
        QTest::addColumn<QString>("pinned");
        QTest::addColumn<bool>("changed");
        QTest::newRow("unknown") << QString() << false;
        QTest::newRow("changed") << u"SHA256:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"_s << true;
    }
    void hostKeyIsCheckedBeforeTheLogin() {
        QFETCH(QString, pinned);
        QFETCH(bool, changed);
        RemoteSettings settings = m_server->Settings();
        settings.pinnedFingerprint = pinned;
        const qsizetype logFrom = m_server->ProtocolLog().size();
        auto session = MakeRemoteSession(settings);
        const RemoteResult result = session->Connect();
        QCOMPARE(result.error, RemoteError::HostKey);
        QCOMPARE(result.peer.fingerprint, m_server->HostKeyFingerprint());
        QCOMPARE(result.peer.subject, u"ssh-ed25519"_s);
        QVERIFY(result.peer.publicKey.startsWith(u"ssh-ed25519 AAAA"_s));
        QCOMPARE(result.peer.changed, changed);
        QVERIFY2(result.message.contains(m_server->HostKeyFingerprint()),
                 qPrintable(result.message));
        QCOMPARE(result.message.contains(u"peut-être interceptée"_s), changed);
        QVERIFY(!session->GetTranscript().Text().contains(m_server->Password()));
        QTest::qWait(200); // sshd writes its log as the connection ends
        QCOMPARE(LoginTraces(logFrom), QString());
    }

    // Rows with a key log in with a copy of the user's key, its passphrase set to "bonne phrase"
    // when `passphrase` is not empty; "no key": a file that holds no key.
    void login_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("key"); // "", "key", "missing", "no key"
        QTest::addColumn<QString>("passphrase");
        QTest::addColumn<RemoteError>("error");
        QTest::addColumn<QString>("told");
        const QString none;
        QTest::newRow("password") << m_server->Password() << none << none << RemoteError::None
                                  << none;
        QTest::newRow("wrong password") << u"faux"_s << none << none << RemoteError::LoginRefused
                                        << u"refusé l'identification"_s;
        QTest::newRow("key") << none << u"key"_s << none << RemoteError::None << none;
        QTest::newRow("key and its passphrase")
            << none << u"key"_s << u"bonne phrase"_s << RemoteError::None << none;
        QTest::newRow("wrong passphrase") << none << u"key"_s << u"mauvaise"_s
                                          << RemoteError::LoginRefused << u"phrase secrète"_s;
        QTest::newRow("unreadable key")
            << none << u"missing"_s << none << RemoteError::LocalFile << u"ne peut pas être lu"_s;
        QTest::newRow("file that is no key")
            << none << u"no key"_s << none << RemoteError::LoginRefused << u"phrase secrète"_s;
    }
    void login() {
        QFETCH(QString, password);
        QFETCH(QString, key);
        QFETCH(QString, passphrase);
        QFETCH(RemoteError, error);
        QFETCH(QString, told);
        RemoteSettings settings = Trusted();
        settings.password = password;
        QTemporaryDir scratch;
        settings.keyFile = key.isEmpty() ? QString() : scratch.filePath(u"cle"_s);
        if (key == u"key"_s) {
            QVERIFY(QFile::copy(m_server->UserKeyPath(), settings.keyFile));
            if (!passphrase.isEmpty()) {
                QProcess keygen; // sets the copy's passphrase
                keygen.start(u"ssh-keygen"_s, {u"-q"_s, u"-p"_s, u"-P"_s, QString(), u"-N"_s,
                                               u"bonne phrase"_s, u"-f"_s, settings.keyFile});
                QVERIFY(keygen.waitForFinished() && keygen.exitCode() == 0);
                settings.keyPassphrase = passphrase;
            }
        } else if (key == u"no key"_s) {
            QVERIFY(WriteFileBytes(settings.keyFile, "-----BEGIN OPENSSH PRIVATE KEY-----\n"));
        }
        auto session = MakeRemoteSession(settings);
        const RemoteResult result = session->Connect();
        QCOMPARE(result.error, error);
        QVERIFY2(result.message.contains(told), qPrintable(result.message));
        if (result.Ok()) // the account's folder is the top of the site
            QCOMPARE(session->HomePath(), u"/"_s);
        const QString exchange = session->GetTranscript().Text();
        QVERIFY(!exchange.contains(m_server->Password()));
        QVERIFY(passphrase.isEmpty() || !exchange.contains(passphrase));
    }

    // A profile that names FTP for an SSH server is told which protocol to choose.
    void ftpProfileAtAnSshServer() {
        RemoteSettings settings = m_server->Settings();
        settings.protocol = RemoteProtocol::Ftp;
        settings.connectTimeoutSeconds = 2;
        settings.stallTimeoutSeconds = 2;
        auto session = MakeRemoteSession(settings);
        const RemoteResult result = session->Connect();
        QVERIFY(!result.Ok());
        QVERIFY2(result.message.contains(u"« SFTP (SSH) »"_s), qPrintable(result.message));
        QVERIFY(!session->GetTranscript().Text().contains(m_server->Password()));
    }

    // Folders and files, names with blanks, accents and quotes included, over one session.
    void operationsOverOneSession() {
        auto session = MakeRemoteSession(Trusted());
        QVERIFY(session->Connect().Ok());
        const QString folder = u"dossier d'été \"2\""_s;
        QVERIFY(session->MakeFolder(folder).Ok());
        QCOMPARE(session->MakeFolder(folder).error, RemoteError::Refused);
        const QString page = folder + u"/page à voir.html"_s;
        QVERIFY(Send(*session, "bonjour", page).Ok());
        QCOMPARE(FileBytes(Local(page)), QByteArray("bonjour"));
        qint64 size = -1;
        QDateTime modified;
        QVERIFY(session->FileInfo(page, size, modified).Ok());
        QCOMPARE(size, 7);
        QVERIFY(qAbs(modified.secsTo(QDateTime::currentDateTime())) < 120);
        QCOMPARE(session->FileInfo(folder + u"/absent"_s, size, modified).error,
                 RemoteError::NotFound);

        RemoteEntries entries;
        QVERIFY(session->List(folder, entries).Ok());
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].name, u"page à voir.html"_s);
        QCOMPARE(entries[0].size, 7);
        QCOMPARE(session->List(u"absent"_s, entries).error, RemoteError::NotFound);
        QVERIFY(session->IsFolder(folder).Ok());
        QVERIFY(!session->IsFolder(page).Ok());
        QVERIFY(session->ChangeFolder(folder).Ok());
        QCOMPARE(session->CurrentFolder(), u'/' + folder);
        QCOMPARE(Fetch(*session, u"page à voir.html"_s), QByteArray("bonjour"));

        QVERIFY(session->Rename(u"page à voir.html"_s, u"renommée.html"_s).Ok());
        QCOMPARE(session->DeleteFile(u"page à voir.html"_s).error, RemoteError::NotFound);
        QVERIFY(session->DeleteFile(u"renommée.html"_s).Ok());
        QVERIFY(session->ChangeFolder(u"/"_s).Ok());
        QVERIFY(Send(*session, "racine", u"/racine.txt"_s).Ok());
        QCOMPARE(FileBytes(Local(u"racine.txt"_s)), QByteArray("racine"));
        QVERIFY(session->RemoveFolder(u'/' + folder).Ok());
        QVERIFY(!QFileInfo::exists(Local(folder)));
        QVERIFY(session->GetTranscript().Text().contains(u"rename"_s));
    }

    // A cancel in the middle of a large send ends it within a second; the temporary file goes,
    // the file online is untouched, and the session works again at once.
    void cancelMidSend() {
        QVERIFY(WriteFileBytes(Local(u"grand.bin"_s), "en ligne"));
        m_server->GrantFilesToServer();
        auto session = MakeRemoteSession(Trusted());
        QVERIFY(session->Connect().Ok());
        const QByteArray bytes(256 * 1024 * 1024, 'g');
        QBuffer source;
        source.setData(bytes);
        QVERIFY(source.open(QIODevice::ReadOnly));
        QElapsedTimer clock;
        bool cancelled = false;
        const RemoteResult result = session->Upload(source, bytes.size(), u"grand.bin"_s,
                                                    [&](const TransferProgress& step) {
                                                        if (!cancelled && step.fileBytesDone > 0) {
                                                            cancelled = true;
                                                            clock.start();
                                                            session->RequestCancel();
                                                        }
                                                    });
        QCOMPARE(result.error, RemoteError::Cancelled);
        QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(FileBytes(Local(u"grand.bin"_s)), QByteArray("en ligne"));
        QCOMPARE(QDir(m_server->RootPath()).entryList({u".grand*"_s}, QDir::Files | QDir::Hidden),
                 QStringList());
        session->UseCancelToken(CancelToken());
        QVERIFY(Send(*session, "suite", u"suite.txt"_s).Ok());
    }

    // The safe send and move over a server that will not rename onto a file: the old version
    // is moved aside and deleted once the new one is in place; leftovers of a stopped run are
    // cleared; a download arrives whole.
    void safePublishing_data() {
        QTest::addColumn<QStringList>("before"); // files there first: "name=contents"
        QTest::addColumn<bool>("move");          // move "brouillon.html" instead of sending
        QTest::newRow("new file") << QStringList{} << false;
        QTest::newRow("replacing") << QStringList{u"page.html=ancienne"_s} << false;
        QTest::newRow("leftovers of a stopped run")
            << QStringList{u"page.html=ancienne"_s, u".page.html.kestrane-part=moitié"_s,
                           u".page.html.kestrane-old=vieille"_s}
            << false;
        QTest::newRow("move onto a file")
            << QStringList{u"page.html=ancienne"_s, u"brouillon.html=nouvelle version"_s} << true;
    }
    void safePublishing() {
        QFETCH(QStringList, before);
        QFETCH(bool, move);
        const QString folder = u"sure-"_s + QString::fromLatin1(QTest::currentDataTag()).left(8);
        QVERIFY(QDir(m_server->RootPath()).mkpath(folder));
        for (const QString& file : before) {
            const QStringList parts = file.split(u'=');
            QVERIFY(WriteFileBytes(Local(folder + u'/' + parts[0]), parts[1].toUtf8()));
        }
        m_server->GrantFilesToServer();
        auto session = MakeRemoteSession(Trusted());
        const QString target = folder + u"/page.html"_s;
        const RemoteResult result = move ? session->MoveFile(folder + u"/brouillon.html"_s, target)
                                         : Send(*session, "nouvelle version", target);
        QVERIFY2(result.Ok(), qPrintable(result.message));
        QCOMPARE(QDir(Local(folder)).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"page.html"_s});
        QCOMPARE(FileBytes(Local(target)), QByteArray("nouvelle version"));
        QCOMPARE(Fetch(*session, target), QByteArray("nouvelle version"));
    }
};

QTEST_MAIN(TestSftp)
#include "tst_sftp.moc"
