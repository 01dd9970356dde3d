/*
 * Keeps an INI text as a list of lines, each classified once by ReadLine into a section header, a
 * key entry or anything else, with the name it carries. Parse splits the text and notes whether it
 * used CRLF, which Serialize then puts after every line. Each lookup and edit goes through
 * FindSection and FindKey, which take the first header and the first key whose names match without
 * regard to case. The setters and removers rebuild, insert or delete only those lines.
 */
#include "settings/IniDocument.h"

#include <QStringTokenizer>

namespace kestrane {

namespace {

bool SameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Strips one pair only, and only when both ends are quotes: ""x"" gives "x", while a lone " stays
// as it is.
QString Unquoted(QStringView value) {
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        return value.sliced(1, value.size() - 2).toString();
    return value.toString();
}

// A line break inside a value would split it into lines of its own.
QString OneLine(QString text) {
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

IniDocument::Line IniDocument::ReadLine(QString text) {
    Line line;
    const QStringView trimmed = QStringView(text).trimmed();
    // A header is recognised after leading blanks, and its name is what lies between '[' and the
    // last ']', trimmed: " [ Main ] ;x" names "Main".
    if (trimmed.startsWith(u'[')) {
        // A header that lost its closing bracket still opens a section: the rest of the line
        // names it, so that the keys after it are not taken as keys of the section before.
        const qsizetype close = trimmed.lastIndexOf(u']');
        line.kind = Kind::Section;
        line.name =
            (close > 0 ? trimmed.sliced(1, close - 1) : trimmed.sliced(1)).trimmed().toString();
    } else if (const qsizetype equals = text.indexOf(QLatin1Char('=')); equals >= 0) {
        // The key is everything before the first '=', so "a=b=c" is key "a" with value "b=c". A
        // line whose key part is blank stays Kind::Other and is never matched.
        const QStringView key = QStringView(text).first(equals).trimmed();
        if (!key.isEmpty()) {
            line.kind = Kind::Entry;
            line.name = key.toString();
        }
    }
    line.text = std::move(text);
    return line;
}

IniDocument IniDocument::Parse(QStringView text) {
    IniDocument doc;
    if (text.isEmpty())
        return doc;
    if (text.contains(u"\r\n"))
        doc.m_newline = QStringLiteral("\r\n");
    for (QStringView line : QStringTokenizer(text, u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        doc.m_lines.append(ReadLine(line.toString()));
    }
    // Text ending in a newline yields one empty last token. Dropping it keeps "a=1\n" at one line,
    // which Serialize turns back into "a=1\n"; a text without a final newline gains one when
    // serialized.
    if (!doc.m_lines.isEmpty() && doc.m_lines.last().text.isEmpty())
        doc.m_lines.removeLast();
    return doc;
}

QString IniDocument::Serialize() const {
    qsizetype length = 0;
    for (const Line& line : m_lines)
        length += line.text.size() + m_newline.size();
    QString text;
    text.reserve(length);
    for (const Line& line : m_lines) {
        text += line.text;
        text += m_newline;
    }
    return text;
}

IniDocument::Range IniDocument::FindSection(const QString& section) const {
    Range range;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind != Kind::Section)
            continue;
        // The first header met after the match closes the section, whatever its name, so a later
        // header with the same name is never reached.
        if (range.header >= 0) {
            range.end = i;
            return range;
        }
        if (SameName(m_lines[i].name, section))
            range.header = i;
    }
    // A matching section that runs to the end of the text ends at the line count; with no match,
    // header and end both stay -1.
    if (range.header >= 0)
        range.end = m_lines.size();
    return range;
}

qsizetype IniDocument::FindKey(const Range& range, const QString& key) const {
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        if (m_lines[i].kind == Kind::Entry && SameName(m_lines[i].name, key))
            return i;
    }
    return -1;
}

std::optional<QString> IniDocument::Value(const QString& section, const QString& key) const {
    const Range range = FindSection(section);
    if (range.header < 0)
        return std::nullopt;
    const qsizetype line = FindKey(range, key);
    if (line < 0)
        return std::nullopt;
    const QString& text = m_lines[line].text;
    // An Entry line always holds '=', so the slice starts right after the first one: ' Key =
    // "abc" ' gives abc, and 'Key=' gives an empty string rather than nothing.
    return Unquoted(QStringView(text).sliced(text.indexOf(QLatin1Char('=')) + 1).trimmed());
}

QStringList IniDocument::SectionNames() const {
    QStringList names;
    for (const Line& line : m_lines) {
        if (line.kind != Kind::Section)
            continue;
        const bool seen = std::any_of(names.cbegin(), names.cend(), [&](const QString& known) {
            return SameName(known, line.name);
        });
        if (!seen)
            names.append(line.name);
    }
    return names;
}

void IniDocument::SetValue(const QString& section, const QString& key, const QString& value) {
    const QString cleanValue = OneLine(value);
    Range range = FindSection(section);
    if (range.header < 0) {
        // A missing section is appended at the end, after one blank line unless the text is empty
        // or already ends with a blank line.
        if (!m_lines.isEmpty() && !m_lines.last().text.trimmed().isEmpty())
            m_lines.append(ReadLine(QString()));
        m_lines.append(ReadLine(QLatin1Char('[') + OneLine(section) + QLatin1Char(']')));
        m_lines.append(ReadLine(OneLine(key) + QLatin1Char('=') + cleanValue));
        return;
    }
    const qsizetype line = FindKey(range, key);
    if (line >= 0) {
        // The key keeps the spelling it has in the file.
        m_lines[line] = ReadLine(m_lines[line].name + QLatin1Char('=') + cleanValue);
        return;
    }
    // New keys go after the section's last non-blank line, before the blank line that usually
    // separates it from the next section.
    qsizetype insertAt = range.end;
    // Example: header at 3, a=1 at 4, a blank at 5 and the next header at 6 give end 6. The loop
    // steps back to 5, so the new key lands between a=1 and the blank. A section holding only
    // blanks stops at header + 1.
    while (insertAt > range.header + 1 && m_lines[insertAt - 1].text.trimmed().isEmpty())
        --insertAt;
    m_lines.insert(insertAt, ReadLine(OneLine(key) + QLatin1Char('=') + cleanValue));
}

void IniDocument::RemoveKey(const QString& section, const QString& key) {
    const Range range = FindSection(section);
    if (range.header < 0)
        return;
    const qsizetype line = FindKey(range, key);
    // Only the first matching key goes; a later duplicate stays and becomes the one Value returns.
    if (line >= 0)
        m_lines.removeAt(line);
}

void IniDocument::RemoveSection(const QString& section) {
    const Range range = FindSection(section);
    if (range.header < 0)
        return;
    // Removes the header and every line up to the next header, comments and blank lines included;
    // a later section of the same name stays.
    m_lines.remove(range.header, range.end - range.header);
}

} // namespace kestrane
