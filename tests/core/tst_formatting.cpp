// Sizes, durations, ages and names as the program writes them.
#include "text/Formatting.h"
#include "text/PathHelpers.h"

#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

class TestFormatting : public QObject {
    Q_OBJECT
private slots:
    // Units step by 1024 but change once a value would reach 1000 of the current one. Figures keep
    // two decimals below 10, one below 100 and none from 100, with a decimal comma and a blank
    // between thousands: 1000 bytes is 1000 / 1024 = 0,977, shown "0,98 Ko", and 10240 is exactly
    // 10, shown "10,0 Ko".
    void formatSize_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");
        // Zero and one both take the singular "octet"; the plural starts at two.
        QTest::newRow("0") << qint64(0) << u"0 octet"_s;
        QTest::newRow("1") << qint64(1) << u"1 octet"_s;
        QTest::newRow("2") << qint64(2) << u"2 octets"_s;
        QTest::newRow("999") << qint64(999) << u"999 octets"_s;
        QTest::newRow("1000") << qint64(1000) << u"0,98 Ko"_s;
        QTest::newRow("10 Ko") << qint64(10240) << u"10,0 Ko"_s;
        // 101887 / 1024 = 99,499..., which this row expects to be shown as 99,5.
        QTest::newRow("99,5 Ko rounds up") << qint64(101887) << u"99,5 Ko"_s;
        QTest::newRow("100 Ko") << qint64(102400) << u"100 Ko"_s;
        // 1023999 / 1024 = 999,999 is still below the 1000 Ko switch, so it stays in Ko and rounds
        // to "1 000 Ko"; one byte more, 1024000, is the first value shown in Mo.
        QTest::newRow("just below Mo") << qint64(1023999) << u"1 000 Ko"_s;
        QTest::newRow("Mo threshold") << qint64(1024000) << u"0,98 Mo"_s;
        QTest::newRow("5 Mo") << qint64(5242880) << u"5,00 Mo"_s;
        // 1048575900 / 1048576 = 999,9999, below 1000 Mo, so it is shown as "1 000 Mo".
        QTest::newRow("just below Go") << qint64(1048575900) << u"1 000 Mo"_s;
        // In single precision 1 048 575 999 is already 1 048 576 000.
        QTest::newRow("single precision") << qint64(1048575999) << u"0,98 Go"_s;
        // 1000 × 1048576 = 1048576000 is the first value in Go: divided by 1073741824 it is 0,977,
        // shown "0,98 Go".
        QTest::newRow("Go threshold") << qint64(1048576000) << u"0,98 Go"_s;
        QTest::newRow("above 4 GiB") << qint64(5368709120) << u"5,00 Go"_s;
        // Go is the largest unit the rows use: 2 × 1099511627776 bytes is 2048 Go, written with a
        // thousands blank.
        QTest::newRow("terabytes") << qint64(1099511627776) * 2 << u"2 048 Go"_s;
    }
    void formatSize() {
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        QCOMPARE(FormatSize(bytes), expected);
    }

    // In the long form 6 s reads as 5 and 37 s as 35, while 1 s stays 1. The long form also
    // changes unit later than the short one: 61 s is "60 secondes" long but "1mn" short, and 3601
    // s is "60 minutes" long but "1h" short.
    void formatDuration_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<bool>("shortForm");
        QTest::addColumn<QString>("expected");
        // Zero seconds gives a null string, not a count.
        QTest::newRow("0") << qint64(0) << false << QString();
        QTest::newRow("1 long") << qint64(1) << false << u"1 seconde"_s;
        QTest::newRow("5 long") << qint64(5) << false << u"5 secondes"_s;
        QTest::newRow("6 long") << qint64(6) << false << u"5 secondes"_s;
        QTest::newRow("6 short") << qint64(6) << true << u"6s"_s;
        QTest::newRow("37 long") << qint64(37) << false << u"35 secondes"_s;
        QTest::newRow("37 short") << qint64(37) << true << u"37s"_s;
        QTest::newRow("61 long") << qint64(61) << false << u"60 secondes"_s;
        QTest::newRow("61 short") << qint64(61) << true << u"1mn"_s;
        // 95 s, that is 1 min 35 s, is shown as 1 minute 30 seconds in both forms.
        QTest::newRow("95 long") << qint64(95) << false << u"1 minute 30 secondes"_s;
        QTest::newRow("95 short") << qint64(95) << true << u"1mn 30s"_s;
        QTest::newRow("240 long") << qint64(240) << false << u"4 minutes"_s;
        QTest::newRow("241 short") << qint64(241) << true << u"4mn"_s;
        QTest::newRow("3600 long") << qint64(3600) << false << u"60 minutes"_s;
        QTest::newRow("3601 long") << qint64(3601) << false << u"60 minutes"_s;
        QTest::newRow("3601 short") << qint64(3601) << true << u"1h"_s;
        QTest::newRow("3660 short") << qint64(3660) << true << u"1h 1mn"_s;
        QTest::newRow("7500 long") << qint64(7500) << false << u"2 heures 5 minutes"_s;
        QTest::newRow("7500 short") << qint64(7500) << true << u"2h 5mn"_s;
        // Hours are the largest unit: a week, 604800 s, is 168h.
        QTest::newRow("a week") << qint64(604800) << true << u"168h"_s;
    }
    void formatDuration() {
        QFETCH(qint64, seconds);
        QFETCH(bool, shortForm);
        QFETCH(QString, expected);
        QCOMPARE(FormatDuration(seconds, shortForm), expected);
    }

    // Under 48 hours the age follows elapsed time, not calendar days. Beyond that it names days,
    // then calendar months and years, adding at most one smaller unit: 1 year 2 months 10 days
    // gives "1 an 2 mois".
    void formatAge_data() {
        const QDateTime now(QDate(2026, 3, 15), QTime(10, 0));
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("expected");
        QTest::newRow("now") << now << now << u"Aujourd'hui"_s;
        // 22:00 the evening before 01:00 is only 3 hours, so it is still "Aujourd'hui": the change
        // of date does not count.
        QTest::newRow("3 h, previous day")
            << QDateTime(QDate(2026, 3, 15), QTime(1, 0))
            << QDateTime(QDate(2026, 3, 14), QTime(22, 0)) << u"Aujourd'hui"_s;
        QTest::newRow("23 h 59") << now << now.addSecs(-(24 * 3600 - 60)) << u"Aujourd'hui"_s;
        // Exactly 24 hours is the first "Hier", and exactly 48 hours the first count of days.
        QTest::newRow("24 h") << now << now.addSecs(-24 * 3600) << u"Hier"_s;
        QTest::newRow("30 h") << now << now.addSecs(-30 * 3600) << u"Hier"_s;
        QTest::newRow("47 h") << now << now.addSecs(-47 * 3600) << u"Hier"_s;
        QTest::newRow("48 h") << now << now.addSecs(-48 * 3600) << u"Il y a 2 jours"_s;
        QTest::newRow("5 days") << now << now.addDays(-5) << u"Il y a 5 jours"_s;
        QTest::newRow("1 month") << now << now.addMonths(-1) << u"Il y a 1 mois"_s;
        QTest::newRow("3 months 1 day")
            << now << now.addMonths(-3).addDays(-1) << u"Il y a 3 mois 1 jour"_s;
        QTest::newRow("1 year 2 months 10 days")
            << now << now.addYears(-1).addMonths(-2).addDays(-10) << u"Il y a 1 an 2 mois"_s;
        QTest::newRow("2 years") << now << now.addYears(-2) << u"Il y a 2 ans"_s;
        // The row crosses a new year, yet it counts 11 calendar months, not a year.
        QTest::newRow("11 months across new year")
            << QDateTime(QDate(2026, 1, 10), QTime(9, 0))
            << QDateTime(QDate(2025, 2, 10), QTime(9, 0)) << u"Il y a 11 mois"_s;
        // From a leap day to the last day of February one year on counts as one whole year.
        QTest::newRow("leap day, one year on")
            << QDateTime(QDate(2025, 2, 28), QTime(12, 0))
            << QDateTime(QDate(2024, 2, 29), QTime(12, 0)) << u"Il y a 1 an"_s;
    }
    void formatAge() {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, when);
        QFETCH(QString, expected);
        // FormatAge takes the past moment first and the reference time second; passing "now" keeps
        // the rows independent of the clock.
        QCOMPARE(FormatAge(when, now), expected);
    }

    void formatDateTimeShort() {
        const QDateTime when(QDate(2026, 7, 4), QTime(9, 5, 59));
        // Seconds are dropped, not rounded: 09:05:59 shows as 09:05, after day/month/year and two
        // blanks.
        QCOMPARE(FormatDateTimeShort(when), u"04/07/2026  09:05"_s);
    }

    void correctFileName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Accented letters lose their accent, and the apostrophe, like a blank, becomes an
        // underscore.
        QTest::newRow("accents and apostrophe") << u"Été à l'école.doc"_s << u"Ete_a_l_ecole.doc"_s;
        // Æ becomes a single A and ÿ a y, while Ç, æ and œ in the next row are left as they are.
        QTest::newRow("whole table") << u"ÀÁÂÃÄÅÆàáâãäåÈÉÊËèéêëÙÚÛÜùúûüÌÍÎÏìíîïÒÓÔÕÖòóôõöÝýÿçÑñ'"_s
                                     << u"AAAAAAAaaaaaaEEEEeeeeUUUUuuuuIIIIiiiiOOOOOoooooYyycNn_"_s;
        QTest::newRow("not in the table") << u"Çæœ.txt"_s << u"Çæœ.txt"_s;
        // The blank rows match a single pass that turns each pair of blanks into one before blanks
        // become underscores: two blanks give one underscore, three and four give two.
        QTest::newRow("two blanks") << u"a  b"_s << u"a_b"_s;
        QTest::newRow("three blanks") << u"a   b"_s << u"a__b"_s;
        QTest::newRow("four blanks") << u"a    b"_s << u"a__b"_s;
    }
    void correctFileName() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(CorrectFileName(name), expected);
    }

    void pathHelpers_data() {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // LastComponent ignores one final separator and gives nothing for a name with no
        // separator. ParentPath gives nothing for a top-level path but returns a bare name
        // unchanged.
        QTest::newRow("last of folder") << u"last"_s << u"/Site/images/"_s << u"images"_s;
        QTest::newRow("last of file") << u"last"_s << u"/Site/a.htm"_s << u"a.htm"_s;
        QTest::newRow("last of bare name") << u"last"_s << u"notes.txt"_s << QString();
        QTest::newRow("parent of folder") << u"parent"_s << u"/Site/images/"_s << u"/Site"_s;
        QTest::newRow("parent of top") << u"parent"_s << u"/Site"_s << QString();
        QTest::newRow("parent of bare name") << u"parent"_s << u"notes.txt"_s << u"notes.txt"_s;
        // StripTrailing and EnsureTrailing trim blanks first; StripTrailing then removes only one
        // final slash.
        QTest::newRow("strip") << u"strip"_s << u"  /www/ "_s << u"/www"_s;
        QTest::newRow("strip only one") << u"strip"_s << u"/www//"_s << u"/www/"_s;
        QTest::newRow("ensure") << u"ensure"_s << u" /www "_s << u"/www/"_s;
        QTest::newRow("ensure kept") << u"ensure"_s << u"/www/"_s << u"/www/"_s;
        // The extension is what follows the last dot, with its letter case kept.
        QTest::newRow("extension") << u"ext"_s << u"page.old.HTML"_s << u"HTML"_s;
        QTest::newRow("no extension") << u"ext"_s << u"README"_s << QString();
    }
    void pathHelpers() {
        QFETCH(QString, function);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const QChar slash = QLatin1Char('/');
        QString result;
        // Any function name other than the four tested falls through to FileExtension.
        if (function == u"last")
            result = LastComponent(input, slash);
        else if (function == u"parent")
            result = ParentPath(input, slash);
        else if (function == u"strip")
            result = StripTrailing(input, slash);
        else if (function == u"ensure")
            result = EnsureTrailing(input, slash);
        else
            result = FileExtension(input);
        QCOMPARE(result, expected);
    }

    // An existing file comes back as its full path in native separators; a missing one gives an
    // empty string.
    void longPathName() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"Relevé.txt"_s);
        // Opening for writing creates the empty file, and the temporary QFile closes it at the end
        // of the statement.
        QFile(file).open(QIODevice::WriteOnly);
        QCOMPARE(LongPathName(file), QDir::toNativeSeparators(file));
        QCOMPARE(LongPathName(dir.filePath(u"absent.txt"_s)), QString());
    }
};

// The tests run under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestFormatting)
#include "tst_formatting.moc"
