#include "settings/IniDocument.h"

namespace kestrane {

namespace {

bool ParseHeader(const QString& line, QString& name) {
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return false;
    // A header that lost its closing bracket still opens a section: the rest of the line names
    // it, so that the keys after it are not taken as keys of the section before.
    const qsizetype close = trimmed.lastIndexOf(QLatin1Char(']'));
    name = (close > 0 ? trimmed.mid(1, close - 1) : trimmed.mid(1)).trimmed();
    return true;
}

bool ParseEntry(const QString& line, QString& key, QString& value) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return false;
    key = line.left(equals).trimmed();
    value = line.mid(equals + 1).trimmed();
    return !key.isEmpty();
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString Unquoted(const QString& value) {
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

// A line break inside a value would split it into lines of its own.
QString OneLine(QString text) {
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

IniDocument IniDocument::Parse(const QString& text) {
    IniDocument doc;
    if (text.isEmpty())
        return doc;
    if (text.contains(QLatin1String("\r\n")))
        doc.m_newline = QStringLiteral("\r\n");
    QString body = text;
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    doc.m_lines = body.split(QLatin1Char('\n'));
    if (!doc.m_lines.isEmpty() && doc.m_lines.last().isEmpty())
        doc.m_lines.removeLast();
    return doc;
}

QString IniDocument::Serialize() const {
    QString text;
    for (const QString& line : m_lines) {
        text += line;
        text += m_newline;
    }
    return text;
}

IniDocument::Range IniDocument::FindSection(const QString& section) const {
    Range range;
    QString name;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (!ParseHeader(m_lines[i], name))
            continue;
        if (range.header >= 0) {
            range.end = i;
            return range;
        }
        if (SameName(name, section))
            range.header = i;
    }
    if (range.header >= 0)
        range.end = m_lines.size();
    return range;
}

qsizetype IniDocument::FindKey(const Range& range, const QString& key) const {
    QString name;
    QString value;
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        if (ParseEntry(m_lines[i], name, value) && SameName(name, key))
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
    QString name;
    QString value;
    ParseEntry(m_lines[line], name, value);
    return Unquoted(value);
}

QStringList IniDocument::SectionNames() const {
    QStringList names;
    QString name;
    for (const QString& line : m_lines) {
        if (!ParseHeader(line, name))
            continue;
        const bool seen = std::any_of(names.cbegin(), names.cend(),
                                      [&](const QString& known) { return SameName(known, name); });
        if (!seen)
            names.append(name);
    }
    return names;
}

void IniDocument::SetValue(const QString& section, const QString& key, const QString& value) {
    const QString cleanValue = OneLine(value);
    Range range = FindSection(section);
    if (range.header < 0) {
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines.append(QString());
        m_lines.append(QLatin1Char('[') + OneLine(section) + QLatin1Char(']'));
        m_lines.append(OneLine(key) + QLatin1Char('=') + cleanValue);
        return;
    }
    const qsizetype line = FindKey(range, key);
    if (line >= 0) {
        QString storedKey;
        QString oldValue;
        ParseEntry(m_lines[line], storedKey, oldValue);
        m_lines[line] = storedKey + QLatin1Char('=') + cleanValue;
        return;
    }
    // New keys go after the section's last non-blank line, before the blank line that usually
    // separates it from the next section.
    qsizetype insertAt = range.end;
    while (insertAt > range.header + 1 && m_lines[insertAt - 1].trimmed().isEmpty())
        --insertAt;
    m_lines.insert(insertAt, OneLine(key) + QLatin1Char('=') + cleanValue);
}

void IniDocument::RemoveKey(const QString& section, const QString& key) {
    const Range range = FindSection(section);
    if (range.header < 0)
        return;
    const qsizetype line = FindKey(range, key);
    if (line >= 0)
        m_lines.removeAt(line);
}

void IniDocument::RemoveSection(const QString& section) {
    const Range range = FindSection(section);
    if (range.header < 0)
        return;
    m_lines.remove(range.header, range.end - range.header);
}

} // namespace kestrane
