// Stored passwords: the runtime generator bit for bit, the stored form, and the printable
// packing.
#include "scrambling/Cipher.h"
#include "scrambling/PasswordCodec.h"
#include "scrambling/RuntimeRandom.h"
#include "text/TextEncoding.h"

#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

// Checks the password store from three sides: RuntimeRandom's sequence against fixed values,
// EncodePassword and DecodePassword together, and Cipher's Stretch and Shrink packing.
class TestCipher : public QObject {
    Q_OBJECT
private slots:
    void generatorMatchesTheRuntime() {
        RuntimeRandom fresh;
        const float expected[] = {0.7055475F, 0.533424F,   0.5795186F, 0.2895625F, 0.301948F,
                                  0.7747401F, 0.01401764F, 0.7607236F, 0.81449F,   0.7090379F};
        // Each draw of a fresh generator must fall within 5e-7 of the expected value. A last-digit
        // float difference passes, but any change in the sequence fails.
        for (const float value : expected)
            QVERIFY(std::fabs(fresh.Next() - value) < 5e-7F);

        RuntimeRandom reseeded;
        // Reseed with a negative seed returns a value itself. The first check is exact, and the
        // second allows the same 5e-7.
        QCOMPARE(reseeded.Reseed(-1.0F), 0.2240070104598999F);
        QVERIFY(std::fabs(reseeded.Reseed(-5.0F) - 0.8383257F) < 5e-7F);

        // Mix after a reseed changes the next draw, so the order Reseed, then Mix, then Next is
        // part of what is checked.
        RuntimeRandom mixed;
        mixed.Reseed(-1.0F);
        mixed.Mix(1.0);
        QVERIFY(std::fabs(mixed.Next() - 0.3335753F) < 5e-7F);

        // Mixing a fresh generator is checked through the raw state rather than through a draw.
        RuntimeRandom atStart;
        atStart.Mix(1.0);
        QCOMPARE(atStart.State(), 0x3FF000U);
    }

    void encodesAsTheWindowsVersionDid() {
        // A fixed stored string pins the format in both directions: 9 characters give 18
        // hexadecimal digits, and the empty password stores and reads back as empty.
        QCOMPARE(EncodePassword(u"secret123"_s), u"ECC801270B58B2633D"_s);
        QCOMPARE(DecodePassword(u"ECC801270B58B2633D"_s), u"secret123"_s);
        QCOMPARE(EncodePassword(QString()), QString());
        QCOMPARE(DecodePassword(QString()), QString());
    }

    void roundTrips_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("storedBytes");
        QTest::newRow("plain") << u"secret123"_s << 9;
        QTest::newRow("Windows-1252 accents and euro") << u"Été 2026 €"_s << 10;
        // storedBytes counts bytes before the hex doubling. Here it is 3 for the mark, 3 for "mot"
        // and 3 each for the two characters outside Windows-1252, which makes 12.
        QTest::newRow("beyond Windows-1252 goes as marked UTF-8") << u"mot日本"_s << 12;
        // Windows-1252 bytes that happen to be valid UTF-8 come back as typed.
        QTest::newRow("looks like UTF-8 é") << u"Ã©"_s << 2;
        QTest::newRow("looks like UTF-8 €") << u"â‚¬"_s << 3;
        // These six Windows-1252 characters begin like the UTF-8 mark, so they are stored as
        // marked UTF-8. That takes 3 mark bytes, 2 each for ï, » and ¿, and 1 each for abc, which
        // makes 12.
        QTest::newRow("begins like the UTF-8 mark") << u"ï»¿abc"_s << 12;
        // U+FEFF lies outside Windows-1252, so the stored form is the mark plus 3 bytes for each
        // of the two characters, which makes 9.
        QTest::newRow("begins with U+FEFF") << u"\uFEFF\uC5C9"_s << 9;
        // Codes 1 to 255 go through FromWindows1252, and each resulting character stores as one
        // byte.
        QTest::newRow("every Windows-1252 character") << [] {
            QByteArray all;
            for (int c = 1; c < 256; ++c)
                all.append(static_cast<char>(c));
            return FromWindows1252(all);
        }() << 255;
        QTest::newRow("long") << QString(300, u'z') << 300;
    }
    void roundTrips() {
        QFETCH(QString, password);
        QFETCH(int, storedBytes);
        const QString stored = EncodePassword(password);
        // Each stored byte becomes two uppercase hexadecimal digits, hence twice storedBytes and
        // the pattern check that follows.
        QCOMPARE(stored.size(), storedBytes * 2);
        QVERIFY(QRegularExpression(u"^[0-9A-F]*$"_s).match(stored).hasMatch());
        RuntimeRandom::Process().Next(); // earlier draws do not change the result
        QCOMPARE(EncodePassword(password), stored);
        QCOMPARE(DecodePassword(stored), password);
    }

    void scrambledZeroBytesSurvive() {
        // The key stream is what NUL characters scramble to; a password made of the stream's
        // own bytes scrambles to zeros.
        const QByteArray stream =
            QByteArray::fromHex(EncodePassword(QString(8, QChar(u'\0'))).toLatin1());
        // The first two stream bytes are replaced by "ab". Only the last six positions scramble to
        // zero, which gives the twelve zero digits checked next.
        const QString password = u"ab"_s + FromWindows1252(stream.mid(2));
        const QString stored = EncodePassword(password);
        QVERIFY(stored.endsWith(u"000000000000"_s));
        // Decoding must keep those zero bytes as characters rather than stopping at the first one.
        QCOMPARE(DecodePassword(stored), password);
    }

    // A stored value with any character outside 0-9 and A-F, such as a blank, an accent or a sign,
    // decodes to an empty password.
    void storedValuesThatAreNotHexadecimal_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("letters") << u"motdepasse"_s;
        QTest::newRow("blank inside") << u"EC 1E"_s;
        QTest::newRow("accent") << u"ÉC1E"_s;
        QTest::newRow("sign") << u"-1"_s;
    }
    void storedValuesThatAreNotHexadecimal() {
        QFETCH(QString, stored);
        QCOMPARE(DecodePassword(stored), QString());
    }

    // Five digits make two full bytes plus one lone digit. That lone digit still gives a third
    // character rather than being dropped.
    void oddLengthDecodesWithoutCrash() { QCOMPARE(DecodePassword(u"EC1E1"_s).size(), 3); }

    void stretchAndShrink_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("0") << QByteArray();
        QTest::newRow("1") << QByteArray("\xFF");
        QTest::newRow("2") << QByteArray("\x00\xC1", 2);
        QTest::newRow("3") << QByteArray("a\x80z");
        QTest::newRow("4") << QByteArray("\x01\x40\x80\xC0");
        QTest::newRow("5") << QByteArray("Hello");
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(static_cast<char>(i));
        QTest::newRow("every byte") << all;
    }
    void stretchAndShrink() {
        QFETCH(QByteArray, bytes);
        Cipher cipher;
        cipher.SetText(bytes);
        cipher.Stretch();
        const QByteArray packed = cipher.Text();
        // Stretch adds one byte per started group of three: 5 bytes give 5 + (5 + 2) / 3 = 7, and
        // 0 bytes stay 0.
        QCOMPARE(packed.size(), bytes.size() + (bytes.size() + 2) / 3);
        // Every packed byte lies in the printable range from ';' to 'z'.
        for (const char c : packed)
            QVERIFY(c >= ';' && c <= 'z');
        // Shrink must give back exactly what Stretch packed, including all 256 byte values.
        cipher.Shrink();
        QCOMPARE(cipher.Text(), bytes);
    }
};

QTEST_GUILESS_MAIN(TestCipher)
#include "tst_cipher.moc"
