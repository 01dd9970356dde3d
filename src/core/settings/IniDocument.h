#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace kestrane {

// The text of an INI file held as its lines, so that a change rewrites only the line it touches
// and keeps everything else (comments, unknown lines, duplicates) as it was. Section and key
// names match without regard to letter case; when a section or key appears twice, the first
// occurrence is the one read and written. Each line is read once, when the text is parsed or
// the line changes: lookups compare names only, however long the values are.
class IniDocument {
public:
    static IniDocument Parse(QStringView text);
    QString Serialize() const;

    // The stored value with blanks around it removed and one pair of enclosing double quotes
    // stripped; nothing when the section or the key is missing.
    std::optional<QString> Value(const QString& section, const QString& key) const;
    QStringList SectionNames() const;

    void SetValue(const QString& section, const QString& key, const QString& value);
    void RemoveKey(const QString& section, const QString& key);
    void RemoveSection(const QString& section);

private:
    enum class Kind { Other, Section, Entry };
    struct Line {
        QString text;
        Kind kind = Kind::Other;
        QString name; // the section's or the key's, as written
    };
    struct Range {
        qsizetype header = -1; // line of "[section]"
        qsizetype end = -1;    // first line after the section
    };
    static Line ReadLine(QString text);
    Range FindSection(const QString& section) const;
    qsizetype FindKey(const Range& range, const QString& key) const;

    QList<Line> m_lines;
    QString m_newline = QStringLiteral("\n");
};

} // namespace kestrane
