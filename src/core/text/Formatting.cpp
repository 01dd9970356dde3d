/*
 * Formats sizes, durations, ages and dates as French text through UiLocale, and reads FormatSize's
 * output back as a byte count. FormatFixed does all rounding and grouping for FormatSize. Counted
 * and PluralS add the French plural, which starts at 2. The remaining functions are independent
 * string helpers.
 */
#include "text/Formatting.h"

#include <cmath>

namespace kestrane {

namespace {

// Rounds to `decimals` places, halves away from zero, and writes the digits with the locale's
// decimal separator and, when asked, thousands grouped with a blank.
QString FormatFixed(double value, int decimals, bool groupThousands) {
    const double scale = std::pow(10.0, decimals);
    const double scaled = std::round(std::fabs(value) * scale); // std::round: halves away from 0
    const auto units = static_cast<qint64>(scaled);
    const qint64 whole = units / static_cast<qint64>(scale);
    const qint64 fraction = units % static_cast<qint64>(scale);

    QString digits = QString::number(whole);
    if (groupThousands) {
        // Example: 1234567 with grouping gives digits "1234567", then blanks inserted at 4 and at
        // 1 give "1 234 567".
        for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
            digits.insert(i, QLatin1Char(' '));
    }
    // The absolute value is rounded first, so -0.004 at two places has units 0 and shows "0,00"
    // with no minus.
    QString text = (value < 0 && units != 0) ? QLatin1Char('-') + digits : digits;
    if (decimals > 0) {
        text += UiLocale().decimalPoint();
        // The fraction is padded on the left: 5.05 at two places gives units 505, whole 5 and
        // fraction 5, written "05".
        text += QString::number(fraction).rightJustified(decimals, QLatin1Char('0'));
    }
    return text;
}

QString Counted(qint64 count, const char* unit) {
    return QString::number(count) + QLatin1String(unit) + PluralS(count);
}

} // namespace

QLocale UiLocale() {
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::French)
        return system;
    return QLocale(QLocale::French, QLocale::France);
}

QString FormatSize(double bytes) {
    const float size = static_cast<float>(bytes);
    // Below 1000 the count is shown in bytes, and 0 and 1 take the singular.
    if (size < 1000.0F) {
        const char* unit = size > 1.0F ? "octets" : "octet";
        return FormatFixed(size, 0, false) + QLatin1Char(' ') + QLatin1String(unit);
    }
    float value = 0;
    const char* unit = nullptr;
    // Each threshold is 1000 of the next unit, so the value stays under 1000. For example, 1 023
    // 999 bytes is 999.999 Ko, which rounds to "1 000 Ko".
    if (size < 1024000.0F) {
        value = size / 1024.0F;
        unit = "Ko";
    } else if (size < 1048576000.0F) {
        value = size / (1024.0F * 1024.0F);
        unit = "Mo";
    } else {
        value = size / (1024.0F * 1024.0F * 1024.0F);
        unit = "Go";
    }
    QString number;
    // This gives about three significant digits: two places under 10, one under 100 and none
    // above, where thousands are grouped.
    if (value < 10.0F)
        number = FormatFixed(value, 2, false);
    else if (value < 100.0F)
        number = FormatFixed(value, 1, false);
    else
        number = FormatFixed(value, 0, true);
    return number + QLatin1Char(' ') + QLatin1String(unit);
}

QString FormatSize(qint64 bytes) {
    return FormatSize(static_cast<double>(bytes));
}

double SizeOfText(const QString& text) {
    const QString trimmed = text.trimmed();
    // The unit is the word after the last blank. A space at index 0 or none at all leaves no
    // number before it.
    const qsizetype space = trimmed.lastIndexOf(QLatin1Char(' '));
    if (space <= 0)
        return -1;
    const QStringView unit = QStringView(trimmed).mid(space + 1);
    double factor = 0;
    if (unit == u"octet" || unit == u"octets")
        factor = 1;
    else if (unit == u"Ko")
        factor = 1024.0;
    else if (unit == u"Mo")
        factor = 1024.0 * 1024.0;
    else if (unit == u"Go")
        factor = 1024.0 * 1024.0 * 1024.0;
    else
        return -1;
    QString number;
    // Digits are kept, both separators become '.', and everything else, grouping blanks and a sign
    // included, is dropped. So "1 000 Ko" reads as 1000 × 1024 = 1 024 000.
    for (const QChar c : QStringView(trimmed).left(space)) {
        if (c.isDigit())
            number += c;
        else if (c == QLatin1Char(',') || c == QLatin1Char('.'))
            number += QLatin1Char('.');
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok ? value * factor : -1;
}

QString PluralS(qint64 count) {
    return count < 2 ? QString() : QStringLiteral("s");
}

QString FormatDuration(qint64 seconds, bool shortForm) {
    qint64 t = seconds;
    // In the long form only, 7 s shows as 5 s, while 3 s stays 3 s.
    if (t > 5 && !shortForm)
        t -= t % 5;

    const auto secondsText = [&](qint64 n) {
        return shortForm ? QString::number(n) + QLatin1Char('s') : Counted(n, " seconde");
    };
    const auto minutesText = [&](qint64 n) {
        return shortForm ? QString::number(n) + QLatin1String("mn") : Counted(n, " minute");
    };
    const auto hoursText = [&](qint64 n) {
        return shortForm ? QString::number(n) + QLatin1Char('h') : Counted(n, " heure");
    };

    if (t <= 0)
        return QString();
    if (t <= 60)
        return secondsText(t);
    // Up to four minutes the seconds are kept in tens: 135 s gives "2 minutes 10 secondes".
    if (t <= 240) {
        QString text = minutesText(t / 60);
        const qint64 tens = (t % 60) / 10 * 10;
        if (tens > 0)
            text += QLatin1Char(' ') + secondsText(tens);
        return text;
    }
    // Up to an hour only whole minutes are shown, so 3600 s is "60 minutes". Above an hour come
    // hours and minutes: 3725 s gives "1 heure 2 minutes" or "1h 2mn".
    if (t <= 3600)
        return minutesText(t / 60);
    QString text = hoursText(t / 3600);
    const qint64 minutes = (t % 3600) / 60;
    if (minutes > 0)
        text += QLatin1Char(' ') + minutesText(minutes);
    return text;
}

QString FormatAge(const QDateTime& when, const QDateTime& now) {
    // Each step counts calendar boundaries, then steps back one when adding that many units
    // overshoots `now`: so the counts are of whole years, months and 24-hour days.
    qint64 years = now.date().year() - when.date().year();
    if (when.addYears(static_cast<int>(years)) > now)
        --years;
    const QDateTime afterYears = when.addYears(static_cast<int>(years));

    qint64 months = (now.date().year() - afterYears.date().year()) * 12 + now.date().month() -
                    afterYears.date().month();
    if (afterYears.addMonths(static_cast<int>(months)) > now)
        --months;
    const QDateTime afterMonths = afterYears.addMonths(static_cast<int>(months));

    // Example: from the 15th at 10:00 to the 20th at 09:00, days starts at 5 and steps back to 4,
    // as five days on is past now.
    qint64 days = afterMonths.date().daysTo(now.date());
    if (afterMonths.addDays(days) > now)
        --days;

    // Years are shown with months, but days only when there are no years. A single day alone is
    // "Hier".
    if (years != 0 || months != 0 || days > 1) {
        QString text = QStringLiteral("Il y a");
        if (years > 0)
            text += QLatin1Char(' ') + Counted(years, " an");
        if (months > 0)
            text += QLatin1Char(' ') + QString::number(months) + QLatin1String(" mois");
        if (days > 0 && years == 0)
            text += QLatin1Char(' ') + Counted(days, " jour");
        return text;
    }
    return days == 0 ? QStringLiteral("Aujourd'hui") : QStringLiteral("Hier");
}

QString FormatDateTimeShort(const QDateTime& when) {
    const QLocale locale = UiLocale();
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1String("  ") +
           locale.toString(when.time(), QStringLiteral("HH:mm"));
}

QString CorrectFileName(const QString& name) {
    static const QString source =
        QStringLiteral("ÀÁÂÃÄÅÆàáâãäåÈÉÊËèéêëÙÚÛÜùúûüÌÍÎÏìíîïÒÓÔÕÖòóôõöÝýÿçÑñ'");
    static const QString replacement =
        QStringLiteral("AAAAAAAaaaaaaEEEEeeeeUUUUuuuuIIIIiiiiOOOOOoooooYyycNn_");
    QString result = name;
    for (qsizetype i = 0; i < source.size(); ++i)
        result.replace(source[i], replacement[i]);
    // A double blank becomes one "_" before single blanks are replaced, so "a  b" gives "a_b".
    result.replace(QLatin1String("  "), QLatin1String("_"));
    result.replace(QLatin1Char(' '), QLatin1Char('_'));
    return result;
}

QString TrimBlanks(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    // Only U+0020 is removed, unlike QString::trimmed, so tabs and line ends stay.
    while (start < end && text[start] == QLatin1Char(' '))
        ++start;
    while (end > start && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

} // namespace kestrane
