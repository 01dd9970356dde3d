// The version history's rich text: formats, escapes in the file's code page, skipped
// destinations and pictures, and damaged or hostile input read as far as it goes.
#include "text/RtfReader.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

namespace {

// The runs of a document as text: "[b]" "[i]" "[u]" "[12pt]" "[#ff0000]" before each run whose
// format differs from the default, "|" between runs and "¶" between paragraphs.
QString Shape(const RtfDocument& document) {
    QStringList paragraphs;
    for (const RtfParagraph& paragraph : document.paragraphs) {
        QStringList runs;
        for (const RtfRun& run : paragraph.runs) {
            QString marks;
            if (run.format.bold)
                marks += u"[b]"_s;
            if (run.format.italic)
                marks += u"[i]"_s;
            if (run.format.underline)
                marks += u"[u]"_s;
            // Sizes are in half points, and the default of 24, that is 12 pt, is left unmarked:
            // \fs32 shows as [16pt].
            if (run.format.halfPoints != 24)
                marks += u"[%1pt]"_s.arg(run.format.halfPoints / 2);
            // The colour is printed as six hex digits, zero-padded.
            if (run.format.coloured)
                marks += u"[#%1]"_s.arg(run.format.colour, 6, 16, QLatin1Char('0'));
            runs.append(marks + run.text);
        }
        paragraphs.append(runs.join(u'|'));
    }
    return paragraphs.join(u'¶');
}

} // namespace

class TestRtfReader : public QObject {
    Q_OBJECT
private slots:
    void documents_data() {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("shape");
        QTest::newRow("formats and paragraphs")
            << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\b Version\\b0  2\\par\\i it\\i0 "
                          "\\ul u\\ulnone\\par}")
            << u"[b]Version| 2¶[i]it|[u]u"_s;
        // \plain returns to the default format, while \cf0 drops the colour but keeps the size.
        QTest::newRow("sizes and colours")
            << QByteArray("{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}\\fs32 grand \\cf1 rouge"
                          "\\cf0  noir\\plain  simple}")
            << u"[16pt]grand |[16pt][#ff0000]rouge|[16pt] noir| simple"_s;
        QTest::newRow("escapes in Windows-1252 and Unicode")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1252 \\'e9t\\'e9 \\'80 \\u8364? \\uc2\\u233\\'e9x "
                          "\\{\\}\\\\}")
            << u"été € € é {}\\"_s;
        QTest::newRow("another code page")
            << QByteArray("{\\rtf1\\ansicpg1251 \\'cf\\'f0\\'e8}") << u"При"_s;
        // A group's format ends with its closing brace.
        QTest::newRow("groups keep their format")
            << QByteArray("{\\rtf1 a{\\b b}c}") << u"a|[b]b|c"_s;
        // Destinations marked \*, info and picture data are skipped, and \line becomes U+2028.
        QTest::newRow("skipped destinations and pictures")
            << QByteArray("{\\rtf1{\\*\\generator Riched20;}{\\info{\\title T}}{\\pict\\pngblip "
                          "89504e47}texte{\\*\\unknown cach\\'e9}\\line fin}")
            << u"texte\u2028fin"_s;
        // Closing braces with no group open are ignored, and text after an unclosed group keeps
        // its bold.
        QTest::newRow("unbalanced braces") << QByteArray("}}a{b\\b c") << u"ab|[b]c"_s;
        // The rows expect "a\'e", cut inside the escape, to read as "ae".
        QTest::newRow("truncated escapes") << QByteArray("{\\rtf1 a\\'e") << u"ae"_s;
        QTest::newRow("huge numbers")
            << QByteArray("{\\rtf1\\fs99999999999999999999 a\\u99999999999?\\cf-5 b}")
            << u"[72pt]a\uFFFDb"_s;
        // Empty input reads as empty text rather than failing.
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void documents() {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, shape);
        QCOMPARE(Shape(ReadRtf(rtf)), shape);
    }

    // A million nested groups and a megabyte of control words read in linear time.
    void hostileSizes() {
        QElapsedTimer clock;
        clock.start();
        // Every group is closed before the x, so the x is plain text after "deep".
        const RtfDocument nested =
            ReadRtf(QByteArray(1'000'000, '{') + "\\b deep" + QByteArray(1'000'000, '}') + "x");
        QCOMPARE(nested.PlainText(), u"deepx"_s);
        QByteArray words;
        for (int i = 0; i < 100'000; ++i)
            words += "\\par\\b0 ";
        // 100000 paragraph ends with no text between them still give a single paragraph.
        QCOMPARE(ReadRtf(words).paragraphs.size(), 1);
        // One time bound covers both reads, and the failure message gives the milliseconds taken.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(u"%1 ms"_s.arg(clock.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
