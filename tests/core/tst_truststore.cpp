// The certificates trusted by the person: by server and port, for good or for this run, in a
// file of the owner's alone that is never replaced when it cannot be read.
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
