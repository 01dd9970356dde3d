// What the browser's file commands compute without a server: the public addresses copied to
// the clipboard, the files the editor opens, safe working-copy names, the editor's encodings
// and line ends, and the index page.
#include "journal/JournalRows.h"
#include "remote/RemoteNames.h"
#include "site/FileActions.h"
#include "site/IndexPage.h"
#include "text/EditableText.h"
#include "transfer/TransferMeter.h"

#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

// Covers pure helpers behind the file commands, none of which needs a server. These are the
// clipboard address lists, name checks, working-copy names, editable-text round trips, the index
// page, visible names and the transfer meter.
class TestFileActions : public QObject {
    Q_OBJECT
private slots:
    void publicAddresses_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("shown");
        const QString p = u"http://exemple.fr"_s;
        // Folder /www/docs under base /www gives the relative folder /docs. The clipboard joins
        // percent-encoded addresses with CR LF. The shown text keeps the spaces and starts each
        // address on its own LF line.
        QTest::newRow("subfolder")
            << u"/www/docs"_s << u"/www"_s << QStringList{u"a b.pdf"_s, u"c.txt"_s}
            << p + u"/docs/a%20b.pdf\r\n"_s + p + u"/docs/c.txt"_s
            << u"\n"_s + p + u"/docs/a b.pdf\n"_s + p + u"/docs/c.txt"_s;
        // An empty folder and base put the names straight under the public address.
        QTest::newRow("top of an ordinary account")
            << u""_s << u""_s << QStringList{u"a b.pdf"_s, u"c.txt"_s}
            << p + u"/a%20b.pdf\r\n"_s + p + u"/c.txt"_s
            << u"\n"_s + p + u"/a b.pdf\n"_s + p + u"/c.txt"_s;
        // ten gets f1 to f10 and twelve first gets f11 and f12. twelve is then prefixed with ten,
        // giving f1 to f12 in order.
        QStringList ten;
        QStringList twelve;
        for (int i = 1; i <= 12; ++i)
            (i <= 10 ? ten : twelve) << u"f%1.txt"_s.arg(i);
        twelve = ten + twelve;
        // nine holds the first nine shown lines, because the shown list stops after nine and marks
        // the cut with "...".
        QString nine;
        for (int i = 1; i <= 9; ++i)
            nine += u"\n"_s + p + u"/f%1.txt"_s.arg(i);
        const auto all = [&](const QStringList& names) {
            QStringList addresses;
            for (const QString& name : names)
                addresses << p + u"/"_s + name;
            return addresses.join(u"\r\n"_s);
        };
        // With ten names the shown text lists f1 to f9 and then "...", leaving out the tenth. The
        // clipboard still holds all ten.
        QTest::newRow("ten") << u""_s << u""_s << ten << all(ten) << nine + u"\n..."_s;
        // With twelve names the shown text lists f1 to f9, then "...", then the last name f12.
        QTest::newRow("twelve") << u""_s << u""_s << twelve << all(twelve)
                                << nine + u"\n...\n"_s + p + u"/f12.txt"_s;
    }
    void publicAddresses() {
        QFETCH(QString, folder);
        QFETCH(QString, base);
        QFETCH(QStringList, names);
        // RelativeFolder runs first, so each row checks it together with AddressesToCopy.
        const AddressCopy copy =
            AddressesToCopy(u"http://exemple.fr"_s, RelativeFolder(folder, base), names);
        QFETCH(QString, clipboard);
        QFETCH(QString, shown);
        QCOMPARE(copy.clipboard, clipboard);
        QCOMPARE(copy.shown, shown);
    }

    void editableAndSafeNames() {
        // The extension check ignores case, as with data.CSV, and only the last extension counts,
        // so a.html.zip is refused.
        for (const char* name : {"style.css", "data.CSV", "report.xls", "a.php4", "x.log"})
            QVERIFY2(IsEditableText(QString::fromLatin1(name)), name);
        for (const char* name : {"page.doc", "image.png", "noextension", "a.html.zip"})
            QVERIFY2(!IsEditableText(QString::fromLatin1(name)), name);
        // An address that is blank, only a scheme, or a broken scheme counts as having no public
        // address, even with blanks around it.
        for (const char* address : {"", "http://", "http:/", "  http://  ", "https://"})
            QVERIFY2(!HasPublicAddress(QString::fromLatin1(address)), address);
        for (const char* address : {"http://exemple.fr", "www.exemple.fr", "https://a.b/c"})
            QVERIFY2(HasPublicAddress(QString::fromLatin1(address)), address);
        QCOMPARE(TidyPublicAddress(u" http:// "_s), u"http://"_s);
        QCOMPARE(TidyPublicAddress(u"http://exemple.fr/"_s), u"http://exemple.fr"_s);
        // Folder and name are percent-encoded piece by piece. Space, '?', '#' and '%' become %20,
        // %3F, %23 and %25, so a name cannot be read as a query or a fragment.
        QCOMPARE(EncodedPublicAddress(u"http://e.fr"_s, u"/a b"_s, u"quoi?#100%.txt"_s),
                 u"http://e.fr/a%20b/quoi%3F%23100%25.txt"_s);
        // Non-ASCII letters stay as typed here, unlike the index page's links, and an empty folder
        // adds no extra slash.
        QCOMPARE(EncodedPublicAddress(u"http://e.fr"_s, QString(), u"été.html"_s),
                 u"http://e.fr/été.html"_s);
        // Backslashes and control characters become '_'. A name made only of dots gets one extra
        // character, so ".." gives "___" and "." gives "__", and neither stays a folder reference.
        QCOMPARE(SafeLocalName(u"..\\..\\x"_s), u".._.._x"_s);
        QCOMPARE(SafeLocalName(u".."_s), u"___"_s);
        QCOMPARE(SafeLocalName(u"."_s), u"__"_s);
        QCOMPARE(SafeLocalName(u"a\tb\u0001"_s), u"a_b_"_s);
        QCOMPARE(SafeLocalName(u"été .html"_s), u"été .html"_s);
    }

    // A byte nobody touched comes back unchanged: the text as read gives the same bytes, and a
    // character typed at the start changes nothing else (its encoding, every line's own end,
    // characters a text box would take for line breaks).
    void editableTextKeepsEveryUntouchedByte_data() {
        QTest::addColumn<QByteArray>("bytes");
        // markBytes is the length of the encoding mark. A character typed at the start must land
        // after the mark, not before it.
        QTest::addColumn<int>("markBytes");
        QTest::addColumn<QByteArray>("typed"); // "é" in the file's encoding
        const QByteArray utf8 = "\xC3\xA9";
        QTest::newRow("UTF-8, CR LF")
            << QByteArray("<p>\xC3\xA9t\xC3\xA9</p>\r\nfin\r\n") << 0 << utf8;
        QTest::newRow("UTF-8 with mark, LF, no final end")
            << QByteArray("\xEF\xBB\xBF\xE2\x82\xAC 1\nfin") << 3 << utf8;
        // These bytes include ones that Windows-1252 leaves undefined, and they must still come
        // back exactly as read.
        QTest::newRow("Windows-1252, CR LF, undefined bytes")
            << QByteArray("<p>\xE9t\xE9 \x80\x81\x8D\x8F\x90\x9D</p>\r\n") << 0
            << QByteArray("\xE9");
        QTest::newRow("mixed CR LF and LF") << QByteArray("a\r\nb\nc\r\nd\n") << 0 << utf8;
        QTest::newRow("CR only") << QByteArray("a\rb\rc\r") << 0 << utf8;
        QTest::newRow("a lone CR in an LF file") << QByteArray("a\nb\rc\nd\n") << 0 << utf8;
        // The separators and marks sit inside a string literal, where turning them into line
        // breaks would change the script.
        QTest::newRow("line and paragraph separators, frame marks")
            << QByteArray("var s = \"a\xE2\x80\xA8"
                          "b\xE2\x80\xA9"
                          "c\xEF\xB7\x90"
                          "d\xEF\xB7\x91"
                          "\";\n")
            << 0 << utf8;
        // The explicit length of 18 keeps the embedded NUL bytes: a 2-byte mark followed by 8
        // UTF-16 units.
        QTest::newRow("UTF-16 little-endian with mark")
            << QByteArray("\xFF\xFE<\0p\0>\0\r\0\n\0\xE9\0\r\0\n\0", 18) << 2
            << QByteArray("\xE9\0", 2);
        QTest::newRow("UTF-16 big-endian with mark")
            << QByteArray("\xFE\xFF\0a\0\n\0\xE9", 8) << 2 << QByteArray("\0\xE9", 2);
        // An empty file reads as empty text, and a typed "é" is written as UTF-8 with no mark.
        QTest::newRow("empty") << QByteArray() << 0 << utf8;
    }
    void editableTextKeepsEveryUntouchedByte() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, markBytes);
        QFETCH(QByteArray, typed);
        const std::optional<EditableText> read = ReadEditableText(bytes);
        QVERIFY(read);
        // The text as read holds neither CR nor U+2029. Each line's own end comes back on write
        // from what ReadEditableText kept.
        QVERIFY(!read->text.contains(u'\r'));
        QVERIFY(!read->text.contains(QChar(0x2029)));
        QCOMPARE(WriteEditableText(read->text, *read).value(), bytes);
        // Typing at the start must only shift the existing bytes, with the typed bytes placed
        // right after any mark.
        QCOMPARE(WriteEditableText(u"é"_s + read->text, *read).value(),
                 bytes.left(markBytes) + typed + bytes.mid(markBytes));
    }

    void editableTextNewLinesTakeTheFilesEnd() {
        const std::optional<EditableText> cr = ReadEditableText("a\rb\r");
        // In a file with only CR ends, the added third line also gets CR.
        QCOMPARE(WriteEditableText(u"a\nb\nc\n"_s, *cr).value(), QByteArray("a\rb\rc\r"));
        const std::optional<EditableText> mixed = ReadEditableText("a\r\nb\r\nc\n");
        // The new line x, added between two CR LF lines, gets CR LF, while the last line keeps its
        // own LF.
        QCOMPARE(WriteEditableText(u"a\nx\nb\nc\n"_s, *mixed).value(),
                 QByteArray("a\r\nx\r\nb\r\nc\n"));
        // A line changed in place keeps its own end.
        QCOMPARE(WriteEditableText(u"a\nB\nc\n"_s, *mixed).value(), QByteArray("a\r\nB\r\nc\n"));
    }

    void editableTextRefusesWhatIsNoText_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("a NUL in UTF-8") << QByteArray("a\0b\n", 4);
        QTest::newRow("a spreadsheet (binary)")
            << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\r\n\0", 13);
        // Five bytes leave one and a half UTF-16 units after the 2-byte mark.
        QTest::newRow("UTF-16 of an odd length") << QByteArray("\xFF\xFE"
                                                               "a\0b",
                                                               5);
        // The unit after the mark is a high surrogate followed by 'a', which is not a pair.
        QTest::newRow("UTF-16 with a lone surrogate") << QByteArray("\xFF\xFE\x00\xD8"
                                                                    "a\0",
                                                                    6);
    }
    void editableTextRefusesWhatIsNoText() {
        QFETCH(QByteArray, bytes);
        QString why;
        // A refusal gives no value and fills the reason string.
        QVERIFY(!ReadEditableText(bytes, &why));
        QVERIFY(!why.isEmpty());
    }

    void editableTextBeyondWindows1252() {
        const std::optional<EditableText> read = ReadEditableText("caf\xE9\r\n");
        // Text read as Windows-1252 cannot be written back with a character that encoding lacks,
        // so the write gives no value.
        QVERIFY(!WriteEditableText(read->text + u"\u4E2D"_s, *read).has_value());
    }

    void transferMeter();

    void indexPageWithLogo() {
        IndexPageInput input;
        input.folderPath = u"/www/Été"_s;
        input.basePath = u"/www"_s;
        input.publique = u"http://exemple.fr"_s;
        input.fullAddress = true;
        // A fixed now keeps the footer's generation line predictable.
        input.now = QDateTime(QDate(2026, 12, 6), QTime(15, 53));
        const QDateTime date(QDate(2026, 12, 6), QTime(15, 53, 40));
        // Neither the logo file nor index.html becomes a row: the first numbered row is a.pdf and
        // the second is b c.txt.
        input.rows = {{u"index.html"_s, u"1 Ko"_s, date},
                      {u"a.pdf"_s, u"2 Ko"_s, date},
                      {u"Index_Logo.JPG"_s, u"3 Ko"_s, date},
                      {u"b c.txt"_s, u"4 Ko"_s, QDateTime()}};
        // The page ends its lines with CR LF, so splitting on that gives the lines by number.
        const QStringList lines = QString::fromUtf8(IndexPage(input)).split(u"\r\n"_s);
        QCOMPARE(lines.value(2), u"<title>Page d'index du dossier: Été</title>"_s);
        QCOMPARE(lines.value(5), u"<body bgcolor=\"#FFFFFF\">"_s);
        QCOMPARE(lines.value(13), u"<p align='right'><img src='Index_Logo.JPG' height=100 "
                                  "alt='Logo'></p>"_s);
        QCOMPARE(lines.value(14), u"<table border='1' width='100%' bgcolor='#FFF8DC'>"_s);
        QCOMPARE(lines.value(23), u"<tr style='background-color: #FFF8DC'><td width=30 "
                                  "align='right'> 1.</td>"_s);
        // Links use the folder relative to the base, percent-encoded as UTF-8, so "Été" becomes
        // %C3%89t%C3%A9.
        QCOMPARE(lines.value(24),
                 u"<td><a href=\"http://exemple.fr/%C3%89t%C3%A9/a.pdf\" title=\"Cliquez ici pour "
                 "charger le fichier\">a.pdf</a></td>"_s);
        // The date cell stops at minutes, so the 40 seconds of the row's time are dropped.
        QCOMPARE(lines.value(25), u"<td align='right' width=160>Dim. 06/12/2026 à 15:53</td>"_s);
        QCOMPARE(lines.value(26), u"<td align='right' width=80>2 Ko</td>"_s);
        // Successive rows alternate between the two background colours.
        QCOMPARE(lines.value(28), u"<tr style='background-color: #BBB9DA'><td width=30 "
                                  "align='right'> 2.</td>"_s);
        QVERIFY(lines.value(29).contains(u"href=\"http://exemple.fr/%C3%89t%C3%A9/b%20c.txt\""_s));
        // A row with no date gets an empty date cell.
        QCOMPARE(lines.value(30), u"<td align='right' width=160></td>"_s);
        QCOMPARE(lines.value(33), u"</tbody></td></tr></table>"_s);
        QCOMPARE(lines.value(46), u"Page d'index générée le dimanche 6 décembre 2026 à 15:53 "
                                  "par Kestrane."_s);
        // Fifty lines, each ended by CR LF, split into 51 pieces, the last of them empty.
        QCOMPARE(lines.size(), 51); // 50 lines, each ended
    }
    void indexPageHostileNamesAndRelativeLinks() {
        IndexPageInput input;
        input.folderPath = u"/<b>"_s;
        input.publique = u"http://"_s;
        input.fullAddress = true;
        // imageBase supplies the page background, taken from its Kestrane folder.
        input.imageBase = u"https://images.exemple.fr"_s;
        input.rows = {{u"<script>alert(1)</script>"_s, u"1 Ko"_s, {}},
                      {u"a&b \"c\".pdf"_s, u"1 Ko"_s, {}}};
        const QString page = QString::fromUtf8(IndexPage(input));
        // Names and the folder path are HTML-escaped in visible text. In the href they are
        // percent-encoded instead, so & and " become %26 and %22.
        QVERIFY(!page.contains(u"<script>alert"_s));
        QVERIFY(!page.contains(u"<b>"_s));
        QVERIFY(page.contains(u"&lt;script&gt;alert(1)&lt;/script&gt;</a>"_s));
        QVERIFY(page.contains(u"<a href=\"a%26b%20%22c%22.pdf\""_s));
        QVERIFY(page.contains(u">a&amp;b &quot;c&quot;.pdf</a>"_s));
        QVERIFY(page.contains(u"<p>&nbsp;</p>\r\n<p>&nbsp;</p>\r\n<p>&nbsp;</p>\r\n"_s));
        QVERIFY(
            page.contains(u"<body background=\"https://images.exemple.fr/Kestrane/plite.jpg\""_s));
    }

    // A name from a server cannot pass for another: controls and direction overrides show,
    // in the views, the journal and the index page, while links keep the real name.
    void namesShowWhatTheyAre_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        // Direction overrides, isolates and marks show as [U+XXXX] text. Escape and bell map to
        // the matching Control Pictures symbols, and C1 controls use the bracket form.
        QTest::newRow("right-to-left override") << u"rtl\u202Egpj.exe"_s << u"rtl[U+202E]gpj.exe"_s;
        QTest::newRow("isolates and marks")
            << u"a\u2066b\u2069\u200Fc"_s << u"a[U+2066]b[U+2069][U+200F]c"_s;
        QTest::newRow("escape and bell")
            << u"\u001b[31mrouge\u0007"_s << u"\u241b[31mrouge\u2407"_s;
        QTest::newRow("a C1 control") << u"a\u0085b"_s << u"a[U+0085]b"_s;
        // Accents, dashes and symbols are printable and pass unchanged.
        QTest::newRow("accents stay") << u"Été 2026 – ✓"_s << u"Été 2026 – ✓"_s;
    }
    void namesShowWhatTheyAre() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(VisibleName(name), shown);
        // The journal's path column (2) and name column (4) both show the visible form.
        const JournalRow row = JournalRowOf({u"06/12/2026-15:53:00"_s, u"moi"_s, u"/www/"_s + name,
                                             u"Effacer un fichier"_s, name, QString()});
        QCOMPARE(row.columns[2], u"/www/"_s + shown);
        QCOMPARE(row.columns[4], shown);
        IndexPageInput input;
        input.folderPath = u"/www"_s;
        input.rows = {{name, u"1 Ko"_s, {}}};
        const QString page = QString::fromUtf8(IndexPage(input));
        // The page holds neither the override nor the escape character, and the link text is the
        // visible name escaped for HTML.
        QVERIFY(!page.contains(u'\u202E') && !page.contains(u'\u001b'));
        QVERIFY(page.contains(u">"_s + shown.toHtmlEscaped() + u"</a>"_s));
    }
};

// The transfer windows' lines: nothing about time before the third second, the remaining time
// only when its text changes, and a size that is not known.
void TestFileActions::transferMeter() {
    // The total is 2841640 bytes. At 2400 ms, 1279262 bytes is 45%, shown as 1,22 Mo of 2,71 Mo,
    // with no rate and no remaining time yet.
    TransferMeter meter(2841640);
    TransferMeter::Lines lines = meter.Update(1279262, 2400);
    QCOMPARE(lines.percent, 45);
    QCOMPARE(lines.done, u"45%  (1,22 Mo de 2,71 Mo)"_s);
    QVERIFY(lines.rate.isEmpty() && lines.remaining.isEmpty());
    // At 4000 ms, 1536000 bytes / 4 s = 384000 bytes/s, which is 375,0 Ko/s. The remaining
    // (2841640 − 1536000) / 384000 ≈ 3.4 s shows as "3 secondes".
    lines = meter.Update(1536000, 4000);
    QCOMPARE(lines.rate, u"375,0 Ko/s"_s);
    QCOMPARE(lines.remaining, u"3 secondes"_s);
    QVERIFY(meter.Update(1600000, 4200).rate.isEmpty()); // the same second
    // At 5000 ms, 1700000 / 5 s = 340000 bytes/s, which is 332,0 Ko/s. The remaining 1141640 /
    // 340000 ≈ 3.36 s is still "3 secondes", so that line stays empty.
    lines = meter.Update(1700000, 5000);
    QCOMPARE(lines.rate, u"332,0 Ko/s"_s);
    QVERIFY(lines.remaining.isEmpty()); // still "3 secondes"
    // A size of -1 means the total is unknown. done then shows only the bytes, 2048 as 2,00 Ko,
    // and 2048 / 3 s ≈ 683 bytes/s shows as 0,7 Ko/s, with no remaining time.
    TransferMeter unknown(-1);
    lines = unknown.Update(2048, 3000);
    QCOMPARE(lines.done, u"2,00 Ko"_s);
    QCOMPARE(lines.rate, u"0,7 Ko/s"_s);
    QVERIFY(lines.remaining.isEmpty());
}

QTEST_GUILESS_MAIN(TestFileActions)
#include "tst_fileactions.moc"
