/*
 * Reads the system time zone from Qt into a TimeZoneRecord, and CTimeZone answers questions about
 * that record. The record keeps UTC = local time + bias in minutes, so zones east of UTC have
 * negative biases. CTimeZone fills its record from the injected query at construction, in Refresh
 * and in CurrentRange. Every other getter reads the cached record and gives zero, an empty string
 * or an invalid date-time when its range is -1. The rules read from Qt are absolute dates, while
 * TransitionDate also resolves the relative form.
 */
#include "timezone/TimeZone.h"

#include <QTimeZone>

namespace kestrane {

namespace {

QString TrimName(const QString& name) {
    const qsizetype nul = name.indexOf(QChar(u'\0'));
    // Text after the first NUL is dropped without trimming; a name without a NUL is trimmed
    // instead.
    return nul >= 0 ? name.left(nul) : name.trimmed();
}

// The wall-clock time at which a transition happens, read in the time in force before it.
TransitionRule RuleFromTransition(const QTimeZone::OffsetData& transition,
                                  const QTimeZone::OffsetData& before) {
    // Example: a transition at 01:00 UTC out of an offset of +3600 gives a rule hour of 2.
    const QDateTime local = transition.atUtc.toOffsetFromUtc(before.offsetFromUtc);
    TransitionRule rule;
    rule.year = local.date().year();
    rule.month = local.date().month();
    // Qt numbers Monday 1 to Sunday 7, and % 7 turns Sunday into 0. Because year is set, the rule
    // is in absolute form.
    rule.dayOfWeek = local.date().dayOfWeek() % 7;
    rule.day = local.date().day();
    rule.hour = local.time().hour();
    rule.minute = local.time().minute();
    rule.second = local.time().second();
    return rule;
}

// Fills the two transition rules with this year's transitions of the zone.
void ReadTransitions(const QTimeZone& zone, const QDateTime& now, TimeZoneRecord& record) {
    const QDateTime yearStart(QDate(now.date().year(), 1, 1), QTime(0, 0), zone);
    // Starting one second before local midnight on 1 January lets a transition at the very start
    // of the year be found.
    QDateTime from = yearStart.addSecs(-1);
    for (int i = 0; i < 2; ++i) {
        const QTimeZone::OffsetData next = zone.nextTransition(from);
        // At most two transitions are read. The search stops when there is none or when it lands
        // beyond next year, and the unfilled rule keeps its defaults.
        if (!next.atUtc.isValid() || next.atUtc.date().year() > now.date().year() + 1)
            return;
        const QTimeZone::OffsetData before = zone.previousTransition(next.atUtc);
        const QTimeZone::OffsetData previous =
            before.atUtc.isValid() ? before : zone.offsetData(next.atUtc.addSecs(-1));
        const TransitionRule rule = RuleFromTransition(next, previous);
        if (next.daylightTimeOffset != 0)
            record.daylightDate = rule;
        else
            record.standardDate = rule;
        from = next.atUtc;
    }
}

} // namespace

TimeZoneRecord QuerySystemTimeZone() {
    TimeZoneRecord record;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (!zone.isValid()) {
        record.range = -1;
        record.error = 1;
        return record;
    }
    const QDateTime now = QDateTime::currentDateTime();
    // Example: a standard offset of +3600 seconds gives a bias of -60.
    record.bias = -zone.standardTimeOffset(now) / 60;
    record.standardName = zone.displayName(QTimeZone::StandardTime, QTimeZone::LongName);
    record.daylightName = zone.displayName(QTimeZone::DaylightTime, QTimeZone::LongName);
    if (!zone.hasDaylightTime()) {
        record.range = 0;
        return record;
    }
    const QDateTime summer(QDate(now.date().year(), 7, 1), QTime(12, 0), zone);
    const QDateTime winter(QDate(now.date().year(), 1, 1), QTime(12, 0), zone);
    // Daylight-saving time is the one of the two half-years whose offset is larger.
    const int daylightOffset = std::max(zone.offsetFromUtc(summer), zone.offsetFromUtc(winter)) -
                               zone.standardTimeOffset(now);
    // Using the larger of the 1 July and 1 January offsets covers both hemispheres: with a
    // standard offset of +3600 and a summer offset of +7200, daylightBias is -60.
    record.daylightBias = -daylightOffset / 60;
    record.range = zone.isDaylightTime(now) ? 2 : 1;
    ReadTransitions(zone, now, record);
    return record;
}

QDateTime TransitionDate(const TransitionRule& rule, int year) {
    const QTime time(rule.hour, rule.minute, rule.second);
    if (rule.year != 0)
        return QDateTime(QDate(rule.year, rule.month, rule.day), time);
    const QDate first(year, rule.month, 1);
    // Only the relative form uses `year`. Day must be 1 to 5 and the month must give a valid first
    // day, or the result is invalid.
    if (!first.isValid() || rule.day < 1 || rule.day > 5)
        return {};
    const QDate last = first.addDays(first.daysInMonth() - 1);
    const auto matches = [&](const QDate& d) {
        return d.dayOfWeek() % 7 == rule.dayOfWeek;
    };
    if (rule.day == 5) {
        for (QDate d = last; d >= first; d = d.addDays(-1)) {
            if (matches(d))
                return QDateTime(d, time);
        }
        return {};
    }
    int count = 0;
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        // Counts matching weekdays from the 1st. If the 1st is a Wednesday and the rule asks for
        // the second Sunday (dayOfWeek 0, day 2), the Sundays are the 5th and 12th, so the result
        // is the 12th.
        if (matches(d) && ++count == rule.day)
            return QDateTime(d, time);
    }
    return {};
}

CTimeZone::CTimeZone(Query query) : m_query(std::move(query)) {
    Refresh();
}

void CTimeZone::Refresh() {
    m_record = m_query();
}

int CTimeZone::Bias() const {
    // standardBias is added in standard time and daylightBias in daylight time; a failed query
    // (-1) gives 0.
    switch (m_record.range) {
    case 0:
        return m_record.bias;
    case 1:
        return m_record.bias + m_record.standardBias;
    case 2:
        return m_record.bias + m_record.daylightBias;
    default:
        return 0;
    }
}

int CTimeZone::BiasDaylight() const {
    return Failed() ? 0 : m_record.daylightBias;
}

int CTimeZone::BiasStandard() const {
    return Failed() ? 0 : m_record.standardBias;
}

int CTimeZone::BiasUtc() const {
    return Failed() ? 0 : m_record.bias;
}

int CTimeZone::CurrentRange() {
    Refresh();
    return m_record.range;
}

QString CTimeZone::CurrentRangeName() const {
    switch (m_record.range) {
    case 0:
        return QStringLiteral("The system cannot determine the current time zone.");
    case 1:
        return QStringLiteral("Standard Time");
    case 2:
        return QStringLiteral("Daylight Savings Time");
    default:
        return QStringLiteral("System Error (") + QString::number(m_record.error) +
               QStringLiteral(").");
    }
}

QDateTime CTimeZone::DateDaylight() const {
    return Failed() ? QDateTime()
                    : TransitionDate(m_record.daylightDate, QDate::currentDate().year());
}

QDateTime CTimeZone::DateStandard() const {
    return Failed() ? QDateTime()
                    : TransitionDate(m_record.standardDate, QDate::currentDate().year());
}

QDateTime CTimeZone::TimeLocal() const {
    return QDateTime::currentDateTime();
}

QDateTime CTimeZone::TimeUtc() const {
    // Local time plus the bias in minutes, following the record's convention.
    return Failed() ? QDateTime() : QDateTime::currentDateTime().addSecs(qint64{Bias()} * 60);
}

QString CTimeZone::NameDaylight() const {
    return Failed() ? QString() : TrimName(m_record.daylightName);
}

QString CTimeZone::NameStandard() const {
    return Failed() ? QString() : TrimName(m_record.standardName);
}

QString CTimeZone::Offset() const {
    if (Failed())
        return QString();
    int bias = Bias();
    QChar sign = QLatin1Char('-');
    // A bias of zero or less is shown with '+'. For example, a bias of -120 gives "+0200" and a
    // bias of 570 gives "-0930".
    if (bias < 1) {
        sign = QLatin1Char('+');
        bias = -bias;
    }
    return sign + QString::number(bias / 60).rightJustified(2, QLatin1Char('0')) +
           QString::number(bias % 60).rightJustified(2, QLatin1Char('0'));
}

int CTimeZone::OffsetT() const {
    if (Failed())
        return 0;
    // The digits are read as hhmm, so "-0930" gives -930, with whole -9 and rest -30.
    const int n = Offset().toInt();
    const int whole = n / 100;
    const int rest = n % 100; // same sign as n
    const int sign = n < 0 ? -1 : 1;
    // A rest beyond 50 moves one step away from zero, and exactly 50 goes to the even whole. For
    // example, "+0230" stays 2.
    if (std::abs(rest) > 50 || (std::abs(rest) == 50 && whole % 2 != 0))
        return whole + sign;
    return whole;
}

} // namespace kestrane
