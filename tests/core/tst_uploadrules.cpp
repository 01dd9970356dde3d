// Where a run puts each file, the addresses it copies, and the texts of its progress.
#include "send/UploadRules.h"
#include "site/FileActions.h"

#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

class TestUploadRules : public QObject {
    Q_OBJECT
private slots:
    // The address of a file sent is the one the browser copies for it: blanks and the
    // characters that would end the path or start an escape are encoded.
    void remotePathAndAddress_data() {
        QTest::addColumn<QString>("subdomain");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QString>("address");
        // The remote path is the subdomain between slashes, then the destination, a slash and the
        // name. With neither set, the name stands alone, and with only a subdomain the slash is
        // doubled.
        QTest::newRow("neither") << QString() << QString() << u"a b.txt"_s << u"a b.txt"_s
                                 << u"http://ex.fr/a%20b.txt"_s;
        QTest::newRow("destination") << QString() << u"/images"_s << u"a b.txt"_s
                                     << u"/images/a b.txt"_s << u"http://ex.fr/images/a%20b.txt"_s;
        QTest::newRow("subdomain only") << u"dl"_s << QString() << u"a b.txt"_s << u"/dl//a b.txt"_s
                                        << u"http://ex.fr/a%20b.txt"_s;
        // The address leaves the subdomain out: it is the public address, then the destination,
        // then the encoded name.
        QTest::newRow("both") << u"dl"_s << u"/images"_s << u"a b.txt"_s << u"/dl/images/a b.txt"_s
                              << u"http://ex.fr/images/a%20b.txt"_s;
        QTest::newRow("destination without slash")
            << QString() << u"www"_s << u"a b.txt"_s << u"www/a b.txt"_s
            << u"http://ex.frwww/a%20b.txt"_s;
        // The remote path keeps ?, # and % raw, while the address encodes them as %3F, %23 and %25
        // and blanks as %20.
        QTest::newRow("question mark, hash and percent")
            << QString() << u"/docs"_s << u"quoi?#100%.txt"_s << u"/docs/quoi?#100%.txt"_s
            << u"http://ex.fr/docs/quoi%3F%23100%25.txt"_s;
    }
    void remotePathAndAddress() {
        QFETCH(QString, subdomain);
        QFETCH(QString, destination);
        QFETCH(QString, name);
        QFETCH(QString, remote);
        QFETCH(QString, address);
        ConnectionProfile profile;
        profile.subdomain = subdomain;
        profile.destination = destination;
        profile.publicAddress = u"http://ex.fr"_s;
        QCOMPARE(RemotePathFor(profile, name), remote);
        QCOMPARE(PublicAddressFor(profile, name), address);
        QCOMPARE(EncodedPublicAddress(profile.publicAddress, destination, name), address);
    }

    void clipboardText() {
        QCOMPARE(ClipboardText({u"http://ex.fr/a%20b.txt"_s, u"http://ex.fr/c.txt"_s}),
                 u"http://ex.fr/a%20b.txt\nhttp://ex.fr/c.txt"_s);
        // Addresses are joined by newlines with none after the last, and an empty list gives an
        // empty string.
        QCOMPARE(ClipboardText({}), QString());
    }

    void progressTexts() {
        QCOMPARE(RunCaption(0), u"Kestrane - 0% envoyé"_s);
        QCOMPARE(RunCaption(1), u"Kestrane - 1% envoyé"_s);
        // The caption's plural starts at 2, so 0 % and 1 % stay singular.
        QCOMPARE(RunCaption(2), u"Kestrane - 2% envoyés"_s);
        QCOMPARE(RunCaption(37), u"Kestrane - 37% envoyés"_s);
        // A Mo here is 1048576 bytes, shown with two decimals and a comma.
        QCOMPARE(ShareText(50, 1048576, 2097152), u"50%  (1,00 Mo de 2,00 Mo)"_s);
        // 1536000 / 1024 gives 1500,0 Ko/s, while 1023 bytes a second shows 0,0 rather than
        // rounding up to 1,0.
        QCOMPARE(RateText(1536000), u"1500,0 Ko/s"_s);
        QCOMPARE(RateText(1023), u"0,0 Ko/s"_s);
        QCOMPARE(PercentOf(0, 100), 0);
        // 1 of 200 is 0.5 %, which is shown as 1. A zero total gives 0, and more than the total
        // stops at 100.
        QCOMPARE(PercentOf(1, 200), 1); // halves go up
        QCOMPARE(PercentOf(3, 0), 0);
        QCOMPARE(PercentOf(300, 100), 100);
        QCOMPARE(RemainingSeconds(100, 400, 2), qint64(-1)); // too early
        // 100 bytes in 3 s leaves 300 bytes at that pace, so 300 × 3 / 100 = 9 s. With 2 s elapsed
        // or nothing sent yet, the answer is -1.
        QCOMPARE(RemainingSeconds(100, 400, 3), qint64(9));
        QCOMPARE(RemainingSeconds(0, 400, 10), qint64(-1));
    }

    void rateKeepsWhatServersAchieved_data() {
        QTest::addColumn<QList<qint64>>("files"); // bytes, milliseconds, bytes, milliseconds...
        QTest::addColumn<qint64>("rate");
        QTest::newRow("nothing") << QList<qint64>{} << qint64(0);
        QTest::newRow("tiny files") << QList<qint64>{1, 1, 10, 2} << qint64(0);
        // Ten megabytes timed at 100 ms count for nothing, as do the tiny files above, and the
        // rate stays 0.
        QTest::newRow("big but quick") << QList<qint64>{10'000'000, 100} << qint64(0);
        QTest::newRow("one timed file") << QList<qint64>{3'000'000, 1000} << qint64(3'000'000);
        // Kept files are pooled: (1e6 + 3e6) bytes over (0.5 + 1.5) s gives 2e6. The 5-byte file
        // timed at 1 ms is left out; counting it would give about 1,999,002.
        QTest::newRow("timed files together")
            << QList<qint64>{1'000'000, 500, 3'000'000, 1500, 5, 1} << qint64(2'000'000);
    }
    void rateKeepsWhatServersAchieved() {
        QFETCH(QList<qint64>, files);
        QFETCH(qint64, rate);
        RateMeter meter;
        // Values are read in pairs, and a last value without its partner is skipped. Milliseconds
        // are multiplied by a million into nanoseconds for Add.
        for (qsizetype i = 0; i + 1 < files.size(); i += 2)
            meter.Add(files[i], files[i + 1] * 1'000'000);
        QCOMPARE(meter.BytesPerSecond(), rate);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestUploadRules)
#include "tst_uploadrules.moc"
