/*
 * Turns FTP folder listings into RemoteEntry values. MLSD lines are read fact by fact; LIST lines
 * go to a DOS parser when they start with a digit and to an ls -l parser otherwise. ListingReader
 * takes the listing in chunks of any size and splits it on newlines. It caps the total bytes, the
 * line length and the entry count, and passes each complete line to ReadLine. ReadLine parses it,
 * drops names unfit for a path component, and removes an entry whose name seems cut by a line
 * break. Feed comes first, Finish flushes a last line with no newline, and TakeEntries moves the
 * result out.
 */
#include "remote/ListingParser.h"

#include "app/LogCategories.h"

#include <QDebug>
#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>
#include <utility>

namespace kestrane {

namespace {

// Returns 1 to 12 for a three-letter English month abbreviation in any case ("MAY" gives 5), and 0
// for anything else.
int MonthOf(QStringView token) {
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    if (token.size() != 3)
        return 0;
    for (int i = 0; i < 12; ++i) {
        if (token.compare(QLatin1String(kMonths[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 0;
}

// "17:26" or "17:26:05", read by hand: QTime::fromString is slow for thousands of lines.
std::optional<QTime> TimeOf(QStringView token) {
    // Reads `length` digits starting at `from`, or returns -1 when a position is past the end or
    // not a digit; on "7:3", number(2, 2) gives -1.
    const auto number = [&](qsizetype from, qsizetype length) {
        int value = 0;
        for (qsizetype i = from; i < from + length; ++i) {
            if (i >= token.size() || !token[i].isDigit())
                return -1;
            value = value * 10 + token[i].digitValue();
        }
        return value;
    };
    const qsizetype colon = token.indexOf(QLatin1Char(':'));
    // The hour has one or two digits, so the colon must sit at index 1 or 2.
    if (colon < 1 || colon > 2)
        return std::nullopt;
    const int hour = number(0, colon);
    const int minute = number(colon + 1, 2);
    int second = 0;
    // Only two lengths are accepted: colon + 3 ("17:26", 5 characters with the colon at 2) or
    // colon + 6 with a second colon ("17:26:05", 8 characters).
    if (token.size() == colon + 6 && token[colon + 3] == QLatin1Char(':'))
        second = number(colon + 4, 2);
    else if (token.size() != colon + 3)
        return std::nullopt;
    const QTime time(hour, minute, second);
    // A -1 marks a bad digit, and QTime refuses out-of-range values, so "25:00" gives nothing.
    if (hour < 0 || minute < 0 || second < 0 || !time.isValid())
        return std::nullopt;
    return time;
}

// The text is a view into the line, so the line must outlive its tokens.
struct Token {
    QStringView text;
    qsizetype end = 0; // position just after the token in the line
};

// Splits on runs of whitespace into at most `most` tokens, recording where each ends so that the
// name can be cut from the line itself with its inner spaces.
QList<Token> Tokens(const QString& line, int most) {
    QList<Token> tokens;
    qsizetype i = 0;
    while (i < line.size() && tokens.size() < most) {
        while (i < line.size() && line[i].isSpace())
            ++i;
        const qsizetype start = i;
        while (i < line.size() && !line[i].isSpace())
            ++i;
        if (i > start)
            tokens.append({QStringView(line).mid(start, i - start), i});
    }
    return tokens;
}

// The name after a date: one blank separates them, so that names starting with blanks keep them.
QString NameAfter(const QString& line, qsizetype end) {
    // Skips exactly one separator after the date token, so "17:26  x" yields the name " x"; a date
    // at the very end of the line leaves no name.
    return end < line.size() ? line.mid(end + 1) : QString();
}

// "-rwxr-x---" gives 0750 (set-id and sticky bits aside); -1 when it is no mode.
int ModeOf(QStringView text) {
    // Needs the type character plus nine permission characters.
    if (text.size() < 10)
        return -1;
    int mode = 0;
    for (int i = 0; i < 9; ++i) {
        const QChar c = text[1 + i];
        const char expected = "rwxrwxrwx"[i];
        const bool execute = expected == 'x';
        // In an execute position, s or t means execute is on with set-id or sticky, and S or T
        // means it is off; only the nine permission bits are kept.
        const bool on = c == QLatin1Char(expected) ||
                        (execute && (c == QLatin1Char('s') || c == QLatin1Char('t')));
        const bool off =
            c == QLatin1Char('-') || (execute && (c == QLatin1Char('S') || c == QLatin1Char('T')));
        if (!on && !off)
            return -1;
        // Bits shift in from owner-read downward: "rwxr-x---" gives 111 101 000, octal 0750.
        mode = (mode << 1) | (on ? 1 : 0);
    }
    return mode;
}

std::optional<RemoteEntry> ParseUnixLine(const QString& line, const QDate& today) {
    // The caller guarantees a non-empty line; ParseListLine returns early on an empty one.
    const QChar type = line[0];
    RemoteEntry entry;
    // A malformed mode is stored as -1 but does not reject the line.
    entry.mode = ModeOf(line);
    if (type == QLatin1Char('d'))
        entry.kind = RemoteEntry::Kind::Folder;
    else if (type == QLatin1Char('l'))
        entry.kind = RemoteEntry::Kind::Link;
    else if (type != QLatin1Char('-'))
        return std::nullopt; // devices, pipes, sockets: nothing to send or fetch
    // Twelve tokens reach far enough for the date; the name itself is cut from the line, not taken
    // from these tokens.
    const QList<Token> tokens = Tokens(line, 12);
    // The date is "Mon DD HH:MM|YYYY" or "YYYY-MM-DD HH:MM"; the size is the token before it.
    // Before the size come the mode and at least one more field (the link count, the owner):
    // an owner or group named like a month ("may", "jun") is not taken for the date, and a
    // candidate that does not read as a whole date after a number is passed over.
    for (qsizetype i = 3; i + 1 < tokens.size(); ++i) {
        QDate date;
        QTime time(0, 0);
        qsizetype dateEnd = -1;
        // The month form needs two more tokens, the day and a year or time, as in "Dec 12 17:26"
        // or "Dec 12 2023".
        if (const int month = MonthOf(tokens[i].text); month > 0 && i + 2 < tokens.size()) {
            bool dayOk = false;
            const int day = tokens[i + 1].text.toInt(&dayOk);
            if (!dayOk || day < 1 || day > 31)
                continue;
            const QStringView yearOrTime = tokens[i + 2].text;
            if (const auto t = TimeOf(yearOrTime)) {
                time = *t;
                // A date without a year goes in the current year, and moves back one year when
                // that lands more than a day ahead; with today in March, "Dec 12" becomes December
                // of the previous year.
                int year = today.year();
                date = QDate(year, month, day);
                if (date.isValid() && date > today.addDays(1))
                    date = QDate(year - 1, month, day);
            } else {
                bool yearOk = false;
                const int year = yearOrTime.toInt(&yearOk);
                // A year must be exactly four digits; anything else means this is not the date,
                // and the search moves on.
                if (!yearOk || yearOrTime.size() != 4)
                    continue;
                date = QDate(year, month, day);
            }
            dateEnd = tokens[i + 2].end;
        } else if (tokens[i].text.size() == 10 && tokens[i].text[4] == QLatin1Char('-')) {
            date = QDate::fromString(tokens[i].text.toString(), Qt::ISODate);
            const auto t = TimeOf(tokens[i + 1].text);
            if (!date.isValid() || !t)
                continue;
            time = *t;
            dateEnd = tokens[i + 1].end;
        } else {
            continue;
        }
        bool sizeOk = false;
        // The size is the token just before the date; a non-number there rejects this candidate
        // and the loop keeps looking.
        entry.size = tokens[i - 1].text.toLongLong(&sizeOk);
        if (!sizeOk || entry.size < 0 || !date.isValid())
            continue;
        entry.modified = QDateTime(date, time);
        entry.name = NameAfter(line, dateEnd);
        if (entry.kind == RemoteEntry::Kind::Link) {
            // A link's name is cut at the first " -> ", and the part after it becomes the target.
            const qsizetype arrow = entry.name.indexOf(QLatin1String(" -> "));
            if (arrow >= 0) {
                entry.linkTarget = entry.name.mid(arrow + 4);
                entry.name = entry.name.left(arrow);
            }
        }
        // An empty name rejects the whole line instead of trying a later candidate.
        if (entry.name.isEmpty())
            return std::nullopt;
        return entry;
    }
    // No token position gave a complete size and date.
    return std::nullopt;
}

// "12-12-24  05:26PM       <DIR>          images" or "12-12-2024  17:26  1234 page.html".
std::optional<RemoteEntry> ParseDosLine(const QString& line) {
    // Static, so it is compiled once; the groups are month, day, year, hour, minute, an optional
    // AM/PM, <DIR> or a size, and the name after one whitespace.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{1,2})-(\d{1,2})-(\d{2}|\d{4})\s+(\d{1,2}):(\d{2})\s*([AaPp][Mm])?\s+(<DIR>|\d+)\s(.+)$)"));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    int year = match.captured(3).toInt();
    // Two-digit years pivot at 70: "24" becomes 2024 and "85" becomes 1985.
    if (match.captured(3).size() == 2)
        year += year < 70 ? 2000 : 1900;
    int hour = match.captured(4).toInt();
    const QString meridiem = match.captured(6).toUpper();
    // On a 12-hour clock, 05PM gives 17, 12AM gives 0 and 12PM stays 12; without a meridiem the
    // hour is taken as it is.
    if (meridiem == QLatin1String("PM") && hour < 12)
        hour += 12;
    else if (meridiem == QLatin1String("AM") && hour == 12)
        hour = 0;
    const QDate date(year, match.captured(1).toInt(), match.captured(2).toInt());
    const QTime time(hour, match.captured(5).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    RemoteEntry entry;
    entry.modified = QDateTime(date, time);
    if (match.captured(7) == QLatin1String("<DIR>")) {
        entry.kind = RemoteEntry::Kind::Folder;
    } else {
        bool ok = false;
        // A digit run too long for qint64 fails to convert and rejects the line.
        entry.size = match.captured(7).toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    // Unlike the Unix name, this one is trimmed, so blanks at either end of a DOS name are
    // removed.
    entry.name = match.captured(8).trimmed();
    return entry;
}

} // namespace

std::optional<RemoteEntry> ParseMlsdLine(const QString& line) {
    // The facts end at the first space; everything after it is the name, spaces included.
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    if (space <= 0)
        return std::nullopt;
    RemoteEntry entry;
    entry.name = line.mid(space + 1);
    bool typed = false;
    for (const QString& fact : line.left(space).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype equals = fact.indexOf(QLatin1Char('='));
        // A fact with no "=" or with an empty name is ignored.
        if (equals <= 0)
            continue;
        const QString name = fact.left(equals).toLower();
        const QString value = fact.mid(equals + 1);
        if (name == QLatin1String("type")) {
            const QString type = value.toLower();
            if (type == QLatin1String("cdir") || type == QLatin1String("pdir"))
                return std::nullopt;
            // Only dir, file and an os.unix=slink type are kept; any other type rejects the line.
            if (type == QLatin1String("dir"))
                entry.kind = RemoteEntry::Kind::Folder;
            else if (type.startsWith(QLatin1String("os.unix=slink")))
                entry.kind = RemoteEntry::Kind::Link;
            else if (type != QLatin1String("file"))
                return std::nullopt;
            // A line with no type fact is rejected at the end, even when it has a name.
            typed = true;
        } else if (name == QLatin1String("size") || name == QLatin1String("sizd")) {
            entry.size = std::max<qint64>(0, value.toLongLong()); // a hostile "-6" counts 0
        } else if (name == QLatin1String("unix.mode")) {
            // Octal: "0750", or "0o750" from Python servers.
            bool ok = false;
            const int mode =
                QStringView(value).mid(value.startsWith(QLatin1String("0o")) ? 2 : 0).toInt(&ok, 8);
            // Values up to 07777 are accepted, but only the nine permission bits are kept, so
            // "04755" stores 0755.
            if (ok && mode >= 0 && mode <= 07777)
                entry.mode = mode & 0777;
        } else if (name == QLatin1String("modify")) {
            // UTC, "YYYYMMDDHHMMSS" possibly followed by ".sss".
            QDateTime utc = QDateTime::fromString(value.left(14), QStringLiteral("yyyyMMddHHmmss"));
            // The zone is set after parsing so that the digits count as UTC rather than local
            // time, and only then are they converted to local time.
            utc.setTimeZone(QTimeZone::utc());
            if (utc.isValid()) {
                entry.modified = utc.toLocalTime();
                entry.exactTime = true;
            }
        }
    }
    if (!typed || entry.name.isEmpty())
        return std::nullopt;
    return entry;
}

std::optional<RemoteEntry> ParseListLine(const QString& line, const QDate& today) {
    if (line.isEmpty())
        return std::nullopt;
    // A leading digit marks the DOS style; any other first character goes to the Unix parser,
    // which rejects unknown entry types.
    if (line[0].isDigit())
        return ParseDosLine(line);
    return ParseUnixLine(line, today);
}

bool IsSafeEntryName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

ListingReader::ListingReader(bool mlsd, QDate today) : ListingReader(mlsd, today, Limits{}) {}

ListingReader::ListingReader(bool mlsd, QDate today, Limits limits)
    : m_mlsd(mlsd), m_today(today), m_limits(limits) {}

bool ListingReader::Feed(const char* data, qsizetype size) {
    // Once a limit is passed every later call is refused, so a caller may keep feeding without
    // checking.
    if (m_limitPassed)
        return false;
    // The byte cap counts everything fed, including lines that are skipped for length.
    m_bytes += size;
    if (m_bytes > m_limits.maxBytes) {
        m_limitPassed = true;
        return false;
    }
    QByteArrayView rest(data, size);
    while (!rest.isEmpty() && !m_limitPassed) {
        const qsizetype newline = rest.indexOf('\n');
        // With no newline, the whole rest is a fragment held over for the next call.
        const QByteArrayView piece = newline < 0 ? rest : rest.first(newline);
        if (!m_skippingLongLine) {
            // The fragment held so far counts too, so a line is dropped as soon as it would pass
            // maxLineBytes; the skip flag then ignores pieces up to its newline.
            if (m_partial.size() + piece.size() > m_limits.maxLineBytes) {
                m_skippingLongLine = true;
                m_partial.clear();
            } else if (newline >= 0 && m_partial.isEmpty()) {
                ReadLine(piece); // the usual case: no copy
            } else {
                m_partial.append(piece);
                if (newline >= 0)
                    ReadLine(m_partial);
            }
        }
        if (newline < 0)
            break;
        // After each newline the held fragment and the skip state reset for the next line.
        m_partial.clear();
        m_skippingLongLine = false;
        rest = rest.sliced(newline + 1);
    }
    return !m_limitPassed;
}

void ListingReader::Finish() {
    // A last line that was being skipped, or one that came after a limit was passed, is not read.
    if (!m_skippingLongLine && !m_partial.isEmpty() && !m_limitPassed)
        ReadLine(m_partial);
    m_partial.clear();
}

// Whether a line that gave no entry is one the listing may hold in its own right (a LIST's
// "total", a device, a fact line the reader passes over) rather than the rest of a name that
// held a line break.
bool OwnLine(const QString& text, bool mlsd) {
    // An MLSD line in its own right has an "=" before its first space.
    if (mlsd) {
        const qsizetype space = text.indexOf(QLatin1Char(' '));
        return space > 0 && text.left(space).contains(QLatin1Char('='));
    }
    // Matches "total N", a ten-character ls mode field of any file type, or a DOS date followed by
    // a space.
    static const QRegularExpression listed(
        QStringLiteral("^(total \\d+$|[-dlcbpsD][-rwxsStTl]{9}|\\d{1,2}-\\d{1,2}-\\d{2,4} )"));
    return listed.match(text).hasMatch();
}

void ListingReader::ReadLine(QByteArrayView line) {
    // A CRLF ending loses its carriage return; an empty line returns before the previous-entry
    // flag is touched.
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty())
        return;
    const QString text = QString::fromUtf8(line);
    const std::optional<RemoteEntry> entry =
        m_mlsd ? ParseMlsdLine(text) : ParseListLine(text, m_today);
    // The flag is cleared on every non-empty line and set again only when this line gives an
    // entry, so only the line right after an entry can remove it.
    const bool lastWasEntry = std::exchange(m_lastLineWasEntry, false);
    if (!entry) {
        // A name holding a line break arrives cut in two: its start would pass for a file of
        // another name, which a delete or a rename would then reach. Both parts are left out.
        if (lastWasEntry && !OwnLine(text, m_mlsd) && !m_entries.isEmpty()) {
            qCDebug(lcFtp) << "listing: entry dropped, its name seems to hold a line break:"
                           << m_entries.last().name;
            m_entries.removeLast();
        }
        return;
    }
    if (!IsSafeEntryName(entry->name)) {
        // The entries for the folder itself and its parent are dropped quietly; only other
        // unusable names are logged.
        if (entry->name != QLatin1String(".") && entry->name != QLatin1String(".."))
            qCDebug(lcFtp) << "listing: entry dropped, its name is not a plain name:"
                           << entry->name;
        return;
    }
    // Reaching maxEntries stops the whole read: this entry is not added, and Feed returns false
    // from then on.
    if (m_entries.size() >= m_limits.maxEntries) {
        m_limitPassed = true;
        return;
    }
    m_entries.append(*entry);
    m_lastLineWasEntry = true;
}

RemoteEntries ParseListing(const QByteArray& text, bool mlsd, const QDate& today) {
    // Default limits apply; when one is passed, the entries read up to that point are still
    // returned.
    ListingReader reader(mlsd, today);
    reader.Feed(text.constData(), text.size());
    reader.Finish();
    return reader.TakeEntries();
}

} // namespace kestrane
