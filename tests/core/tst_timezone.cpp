// The local time zone's offsets, names and transition dates.
#include "timezone/TimeZone.h"

#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(kestrane::TransitionRule)

namespace {

CTimeZone ZoneWith(int bias, int daylightBias, int range) {
    TimeZoneRecord record;
    record.bias = bias;
    record.daylightBias = daylightBias;
    record.range = range;
    // The _s literal keeps the embedded NUL and the characters after it, so the stored name is
    // longer than what NameStandard is expected to return.
    record.standardName = u"Heure standard\u0000junk"_s;
    record.daylightName = u"  Heure d'été  "_s;
    record.error = 1234;
    // The zone takes its record from this function rather than from the system, so each row
    // controls bias, range, names and error code exactly.
    return CTimeZone([record] { return record; });
}

} // namespace

class TestTimeZone : public QObject {
    Q_OBJECT
private slots:
    void offsets_data() {
        QTest::addColumn<int>("bias");
        QTest::addColumn<int>("daylightBias");
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("expectedBias");
        QTest::addColumn<QString>("offset");
        QTest::addColumn<int>("hours");
        // Bias adds the daylight bias only when range is 2, so -60 + -60 = -120 is shown as +0200.
        // With range 1, New York keeps 300, shown as -0500.
        QTest::newRow("Paris, summer") << -60 << -60 << 2 << -120 << u"+0200"_s << 2;
        QTest::newRow("Paris, winter") << -60 << -60 << 1 << -60 << u"+0100"_s << 1;
        QTest::newRow("UTC") << 0 << 0 << 0 << 0 << u"+0000"_s << 0;
        QTest::newRow("New York") << 300 << -60 << 1 << 300 << u"-0500"_s << -5;
        // In every row, OffsetT cuts the fraction toward zero: -330 minutes is +5.5 h and gives 5,
        // and 210 minutes is -3.5 h and gives -3.
        QTest::newRow("India +5:30") << -330 << 0 << 0 << -330 << u"+0530"_s << 5;
        QTest::newRow("Marquesas -9:30") << 570 << 0 << 0 << 570 << u"-0930"_s << -9;
        QTest::newRow("Nepal +5:45") << -345 << 0 << 0 << -345 << u"+0545"_s << 5;
        QTest::newRow("half to even, down") << -150 << 0 << 0 << -150 << u"+0230"_s << 2;
        QTest::newRow("half to even, up") << 210 << 0 << 0 << 210 << u"-0330"_s << -3;
        // A range of -1 gives bias 0, an empty offset and 0 hours, whatever the record's biases
        // hold.
        QTest::newRow("query failed") << -60 << -60 << -1 << 0 << QString() << 0;
    }
    void offsets() {
        QFETCH(int, bias);
        QFETCH(int, daylightBias);
        QFETCH(int, range);
        QFETCH(int, expectedBias);
        QFETCH(QString, offset);
        QFETCH(int, hours);
        const CTimeZone zone = ZoneWith(bias, daylightBias, range);
        QCOMPARE(zone.Bias(), expectedBias);
        QCOMPARE(zone.Offset(), offset);
        QCOMPARE(zone.OffsetT(), hours);
    }

    void namesAndRanges() {
        CTimeZone plain = ZoneWith(0, 0, 0);
        QCOMPARE(plain.CurrentRangeName(), u"The system cannot determine the current time zone."_s);
        QCOMPARE(plain.NameStandard(), u"Heure standard"_s);
        QCOMPARE(plain.NameDaylight(), u"Heure d'été"_s);
        QCOMPARE(ZoneWith(0, 0, 1).CurrentRangeName(), u"Standard Time"_s);
        QCOMPARE(ZoneWith(0, 0, 2).CurrentRangeName(), u"Daylight Savings Time"_s);

        // After a failed query, each derived value is empty, zero or invalid, and the range name
        // carries the record's error code.
        CTimeZone failed = ZoneWith(-60, -60, -1);
        QCOMPARE(failed.CurrentRange(), -1);
        QCOMPARE(failed.CurrentRangeName(), u"System Error (1234)."_s);
        QCOMPARE(failed.NameDaylight(), QString());
        QCOMPARE(failed.BiasUtc(), 0);
        QVERIFY(!failed.DateDaylight().isValid());
        QVERIFY(!failed.TimeUtc().isValid());
    }

    void transitionDates_data() {
        QTest::addColumn<TransitionRule>("rule");
        QTest::addColumn<int>("year");
        QTest::addColumn<QDateTime>("expected");
        // With a zero first value, the rule falls on the n-th given weekday of the asked year's
        // month, and 5 means the last one. March 2026's Sundays are the 1st, 8th, 15th, 22nd and
        // 29th, so the last is the 29th and the second is the 8th.
        QTest::newRow("last Sunday of March 2026") << TransitionRule{0, 3, 0, 5, 2, 0, 0} << 2026
                                                   << QDateTime(QDate(2026, 3, 29), QTime(2, 0));
        QTest::newRow("last Sunday of October 2027") << TransitionRule{0, 10, 0, 5, 3, 0, 0} << 2027
                                                     << QDateTime(QDate(2027, 10, 31), QTime(3, 0));
        QTest::newRow("second Sunday of March (US)") << TransitionRule{0, 3, 0, 2, 2, 0, 0} << 2026
                                                     << QDateTime(QDate(2026, 3, 8), QTime(2, 0));
        QTest::newRow("first Saturday, month starting on one")
            << TransitionRule{0, 8, 6, 1, 23, 59, 59} << 2026
            << QDateTime(QDate(2026, 8, 1), QTime(23, 59, 59));
        // A nonzero first value is taken as the year itself, so the date stays 7 April 2024
        // although 2026 is asked.
        QTest::newRow("absolute date") << TransitionRule{2024, 4, 0, 7, 3, 30, 0} << 2026
                                       << QDateTime(QDate(2024, 4, 7), QTime(3, 30));
        // A default rule has no month and yields an invalid QDateTime.
        QTest::newRow("no month") << TransitionRule{} << 2026 << QDateTime();
    }
    void transitionDates() {
        QFETCH(TransitionRule, rule);
        QFETCH(int, year);
        QFETCH(QDateTime, expected);
        QCOMPARE(TransitionDate(rule, year), expected);
    }

    void systemZoneIsRead() {
        // Paris has both rules: the record must say which applies and where the year turns.
        qputenv("TZ", "Europe/Paris");
        // tzset makes the C library read TZ again before the record is queried.
        tzset();
        const TimeZoneRecord record = QuerySystemTimeZone();
        QCOMPARE(record.bias, -60);
        QCOMPARE(record.daylightBias, -60);
        // Either range may hold, depending on the season the test runs in.
        QVERIFY(record.range == 1 || record.range == 2);
        const int year = QDate::currentDate().year();
        const QDateTime summer = TransitionDate(record.daylightDate, year);
        QCOMPARE(summer.date().month(), 3);
        // Qt's dayOfWeek counts Sunday as 7.
        QCOMPARE(summer.date().dayOfWeek(), 7);
        QCOMPARE(summer.time(), QTime(2, 0));
        QCOMPARE(TransitionDate(record.standardDate, year).date().month(), 10);
        QCOMPARE(TransitionDate(record.standardDate, year).time(), QTime(3, 0));
    }
};

QTEST_GUILESS_MAIN(TestTimeZone)
#include "tst_timezone.moc"
