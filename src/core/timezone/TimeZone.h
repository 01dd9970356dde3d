#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

namespace kestrane {

// A point in the year when standard or daylight-saving time begins. A year of 0 is the relative
// form: `day` is the occurrence (1 to 5, 5 = last) of `dayOfWeek` (0 Sunday to 6 Saturday) in
// `month`.
struct TransitionRule {
    int year = 0;
    int month = 0;
    int dayOfWeek = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The local time-zone record: UTC = local time + bias (minutes).
struct TimeZoneRecord {
    int bias = 0;
    QString standardName;
    TransitionRule standardDate;
    int standardBias = 0;
    QString daylightName;
    TransitionRule daylightDate;
    int daylightBias = 0;
    // 0 no daylight-saving rule, 1 standard time, 2 daylight-saving time, -1 the query failed.
    int range = -1;
    int error = 0;
};

// The record of the system's time zone, read from Qt's time-zone database.
TimeZoneRecord QuerySystemTimeZone();

// The date and time a rule gives in `year` (the rule's own year when it is absolute); an invalid
// date-time when the rule names no real day.
QDateTime TransitionDate(const TransitionRule& rule, int year);

// The local machine's time zone: offsets, names and transition dates.
class CTimeZone {
public:
    using Query = std::function<TimeZoneRecord()>;

    explicit CTimeZone(Query query = QuerySystemTimeZone);

    int Bias() const;
    int BiasDaylight() const;
    int BiasStandard() const;
    int BiasUtc() const;
    int CurrentRange();
    QString CurrentRangeName() const;
    QDateTime DateDaylight() const;
    QDateTime DateStandard() const;
    QDateTime TimeLocal() const;
    QDateTime TimeUtc() const;
    QString NameDaylight() const;
    QString NameStandard() const;
    // The offset from UTC as a sign and four digits: "+0200", "-0930".
    QString Offset() const;
    // The offset in whole hours, halves rounded to the even neighbour.
    int OffsetT() const;
    void Refresh();

private:
    bool Failed() const { return m_record.range == -1; }

    Query m_query;
    TimeZoneRecord m_record;
};

} // namespace kestrane
