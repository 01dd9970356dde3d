// Which checksum a server's FEAT offers, and the digest in its replies: the strongest offered,
// HASH's current algorithm used as it is, another one chosen first; a reply's digest found
// whatever else the line holds, and nothing taken from a reply without one.
#include "remote/ServerChecksum.h"

#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

class TestServerChecksum : public QObject {
    Q_OBJECT
private slots:
    // Feature lines are given as the server sends them, each after a leading space. With no hash
    // command nothing is offered. With HASH the algorithm marked by the star is the current one;
    // when that is not SHA-256 but SHA-256 is listed, an OPTS HASH command selects it first. Among
    // the older commands XSHA1 wins over XMD5.
    void offered_data() {
        QTest::addColumn<QStringList>("feat");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("select");
        QTest::addColumn<int>("algorithm");
        QTest::newRow("none") << QStringList{u"211-Features:"_s, u" SIZE"_s, u" MDTM"_s}
                              << QString() << QString() << int(QCryptographicHash::Sha256);
        QTest::newRow("HASH, SHA-256 current")
            << QStringList{u" HASH SHA-256*;SHA-1;MD5"_s} << u"HASH"_s << QString()
            << int(QCryptographicHash::Sha256);
        QTest::newRow("HASH, SHA-1 current")
            << QStringList{u" HASH SHA-1*;SHA-256;MD5"_s} << u"HASH"_s << u"OPTS HASH SHA-256"_s
            << int(QCryptographicHash::Sha256);
        QTest::newRow("old commands") << QStringList{u" XMD5"_s, u" XSHA1"_s} << u"XSHA1"_s
                                      << QString() << int(QCryptographicHash::Sha1);
        QTest::newRow("XMD5 alone")
            << QStringList{u" XMD5"_s} << u"XMD5"_s << QString() << int(QCryptographicHash::Md5);
    }
    void offered() {
        QFETCH(QStringList, feat);
        QFETCH(QString, command);
        QFETCH(QString, select);
        QFETCH(int, algorithm);
        const ServerChecksum checksum = ChecksumOffered(feat);
        QCOMPARE(checksum.command, command);
        QCOMPARE(checksum.select, select);
        // The algorithm only counts when a command was found, so the none row checks just the
        // empty command and select.
        if (checksum.Offered())
            QCOMPARE(int(checksum.algorithm), algorithm);
    }

    // The MD5 of abc is 16 bytes, so a full digest is 32 hex digits. It is found alone after the
    // code, in either letter case, or between the range and the file name of a HASH reply; a
    // following 32-letter word that is not hex is not taken, and a 550 reply or only six hex
    // digits gives an empty result.
    void digestInReply_data() {
        const QByteArray md5 = QCryptographicHash::hash("abc", QCryptographicHash::Md5);
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QByteArray>("digest");
        QTest::newRow("XMD5") << u"250 "_s + QString::fromLatin1(md5.toHex()) << md5;
        QTest::newRow("upper case")
            << u"250 "_s + QString::fromLatin1(md5.toHex().toUpper()) << md5;
        QTest::newRow("HASH") << u"213 MD5 0-2 "_s + QString::fromLatin1(md5.toHex()) + u" a.txt"_s
                              << md5;
        QTest::newRow("a name of the same length first")
            << u"213 MD5 0-2 "_s + QString::fromLatin1(md5.toHex()) + u" "_s + QString(32, u'z')
            << md5;
        QTest::newRow("none") << u"550 No such file."_s << QByteArray();
        QTest::newRow("too short") << u"250 abcdef"_s << QByteArray();
    }
    void digestInReply() {
        QFETCH(QString, reply);
        QFETCH(QByteArray, digest);
        QCOMPARE(DigestInReply(reply, QCryptographicHash::Md5), digest);
    }
};

QTEST_GUILESS_MAIN(TestServerChecksum)
#include "tst_serverchecksum.moc"
