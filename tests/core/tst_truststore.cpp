// The certificates and SSH host keys trusted by the person: by server and port, for good or for
// this run, in files of the owner's alone that are never replaced when they cannot be read.
#include "FileBytes.h"
#include "TestDataFolder.h"
#include "remote/TrustStore.h"

#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

namespace {

const QString kFirst = QStringList(32, u"AB"_s).join(u':');
const QString kSecond = QStringList(32, u"0C"_s).join(u':');

} // namespace

class TestTrustStore : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_data;

private slots:
    void init() {
        m_data = UseFreshDataFolder(false);
        ForgetThisRunsTrust();
    }

    void forGoodAndForThisRun() {
        QCOMPARE(TrustedFingerprint(u"ftp.example.fr"_s, 21), QString());
        QVERIFY(TrustForGood(u"FTP.Example.fr "_s, 21, kFirst.toLower()));
        QCOMPARE(TrustedFingerprint(u"ftp.example.fr"_s, 21), kFirst);     // any case, any blank
        QCOMPARE(TrustedFingerprint(u"ftp.example.fr"_s, 990), QString()); // per port
        QCOMPARE(QFileInfo(TrustFilePath()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
        // This run's choice wins until the program ends; the file keeps the other.
        TrustForThisRun(u"ftp.example.fr"_s, 21, kSecond);
        QCOMPARE(TrustedFingerprint(u"ftp.example.fr"_s, 21), kSecond);
        ForgetThisRunsTrust();
        QCOMPARE(TrustedFingerprint(u"ftp.example.fr"_s, 21), kFirst);
        // Trusting anew replaces the line, others stay.
        QVERIFY(TrustForGood(u"autre.example.fr"_s, 21, kFirst));
        QVERIFY(TrustForGood(u"ftp.example.fr"_s, 21, kSecond));
        QCOMPARE(TrustedFingerprint(u"ftp.example.fr"_s, 21), kSecond);
        QCOMPARE(TrustedFingerprint(u"autre.example.fr"_s, 21), kFirst);
    }

    // What is not "server fingerprint" trusts nothing; the settings carry what is trusted.
    void hostileLinesAndSettings() {
        QFile file(TrustFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("ftp.example.fr:21 pas-une-empreinte\n"
                   "ftp.example.fr:990\n" +
                   (u"ftp.example.fr:990 "_s + kFirst + u" de trop\n"_s).toUtf8() +
                   (u"ftp.example.fr:2121 "_s + kSecond + u"\n"_s).toUtf8());
        file.close();
        QCOMPARE(TrustedFingerprint(u"ftp.example.fr"_s, 21), QString());
        QCOMPARE(TrustedFingerprint(u"ftp.example.fr"_s, 990), QString());
        RemoteSettings settings;
        settings.host = u"ftp.example.fr"_s;
        settings.port = 2121;
        ApplyTrust(settings); // plain FTP: nothing to pin
        QCOMPARE(settings.pinnedFingerprint, QString());
        settings.protocol = RemoteProtocol::FtpExplicitTls;
        ApplyTrust(settings);
        QCOMPARE(settings.pinnedFingerprint, kSecond);
        settings.port = 0; // the usual port of implicit TLS
        settings.protocol = RemoteProtocol::FtpImplicitTls;
        QCOMPARE(PortOf(settings), 990);
    }

    // Host keys live in a known_hosts file that OpenSSH reads too; trusting a new key for a
    // server replaces its old one and leaves other lines alone.
    void hostKeysInKnownHosts() {
        QTemporaryDir keys;
        const auto makeKey = [&keys](const QString& name) {
            const QString path = keys.filePath(name);
            QProcess::execute(u"ssh-keygen"_s,
                              {u"-q"_s, u"-t"_s, u"ed25519"_s, u"-N"_s, QString(), u"-f"_s, path});
            QFile pub(path + u".pub"_s);
            pub.open(QIODevice::ReadOnly);
            const QStringList parts = QString::fromLatin1(pub.readAll()).split(u' ');
            PeerIdentity peer;
            peer.subject = parts.value(0);
            peer.publicKey = parts.value(0) + u' ' + parts.value(1);
            peer.fingerprint =
                HostKeyFingerprint(QByteArray::fromBase64(parts.value(1).toLatin1()));
            return peer;
        };
        const PeerIdentity first = makeKey(u"first"_s);
        const PeerIdentity second = makeKey(u"second"_s);
        if (first.publicKey.size() < 20)
            QSKIP("ssh-keygen is missing");
        QVERIFY(WriteFileBytes(KnownHostsPath(), "# mes serveurs\n|1|haché= ssh-rsa AAAA\n"));
        QCOMPARE(TrustedHostKey(u"sftp.example.fr"_s, 22), QString());
        QVERIFY(TrustHostKeyForGood(u"SFTP.example.fr"_s, 22, first));
        QVERIFY(TrustHostKeyForGood(u"sftp.example.fr"_s, 2222, first));
        QCOMPARE(TrustedHostKey(u"sftp.example.fr"_s, 22), first.fingerprint);
        QVERIFY(TrustHostKeyForGood(u"sftp.example.fr"_s, 22, second));
        QCOMPARE(TrustedHostKey(u"sftp.example.fr"_s, 22), second.fingerprint);
        QCOMPARE(TrustedHostKey(u"sftp.example.fr"_s, 2222), first.fingerprint);
        const QString file = QString::fromUtf8(FileBytes(KnownHostsPath()));
        QVERIFY2(file.startsWith(u"# mes serveurs\n|1|haché= ssh-rsa AAAA\n"_s), qPrintable(file));
        QCOMPARE(file.count(u'\n'), 4);
        QCOMPARE(QFileInfo(KnownHostsPath()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
        // OpenSSH finds the key under the name it would use itself.
        QProcess keygen;
        keygen.start(u"ssh-keygen"_s,
                     {u"-F"_s, u"[sftp.example.fr]:2222"_s, u"-f"_s, KnownHostsPath()});
        QVERIFY(keygen.waitForFinished());
        QVERIFY(QString::fromLatin1(keygen.readAll()).contains(first.publicKey));

        // This run's choice comes first, and a certificate's trust is not a host key's.
        TrustForThisRun(u"sftp.example.fr"_s, 22, first.fingerprint);
        QCOMPARE(TrustedHostKey(u"sftp.example.fr"_s, 22), first.fingerprint);
        QCOMPARE(TrustedFingerprint(u"sftp.example.fr"_s, 22), QString());
        RemoteSettings settings;
        settings.protocol = RemoteProtocol::Sftp;
        settings.host = u"sftp.example.fr"_s;
        ApplyTrust(settings);
        QCOMPARE(settings.pinnedFingerprint, first.fingerprint);
    }

    // A trust file that exists but cannot be read is left as it is, and the failure is told.
    void unreadableFileIsKept() {
        QVERIFY(QDir().mkpath(TrustFilePath())); // a folder in its place cannot be read
        QString error;
        QVERIFY(!TrustForGood(u"ftp.example.fr"_s, 21, kFirst, &error));
        QVERIFY2(error.contains(u"ne peut pas être lu"_s), qPrintable(error));
        QVERIFY(QFileInfo(TrustFilePath()).isDir());
    }
};

QTEST_MAIN(TestTrustStore)
#include "tst_truststore.moc"
