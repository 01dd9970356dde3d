#include "settings/Settings.h"

#include "settings/IniFile.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <limits>

namespace kestrane {

namespace {

QString& PathStorage() {
    static QString path;
    return path;
}

// Read-modify-write of the file must not interleave.
QMutex& FileLock() {
    static QMutex lock;
    return lock;
}

template <typename Change> void ChangeSettings(Change change) {
    QMutexLocker locker(&FileLock());
    const IniFile file(SettingsPath());
    IniDocument doc = file.Load();
    change(doc);
    file.Save(doc);
}

} // namespace

void SetSettingsPath(const QString& path) {
    PathStorage() = path;
}

QString SettingsPath() {
    return PathStorage();
}

void WriteSetting(const QString& section, const QString& key, const QString& value) {
    if (section.isEmpty())
        return;
    ChangeSettings([&](IniDocument& doc) {
        if (key.isEmpty())
            doc.RemoveSection(section);
        else if (value.isEmpty())
            doc.RemoveKey(section, key);
        else
            doc.SetValue(section, key, value);
    });
}

void WriteQuotedSetting(const QString& section, const QString& key, const QString& value) {
    if (section.isEmpty() || key.isEmpty())
        return;
    ChangeSettings([&](IniDocument& doc) {
        doc.SetValue(section, key, QLatin1Char('"') + value + QLatin1Char('"'));
    });
}

QString ReadSetting(const QString& section, const QString& key) {
    QMutexLocker locker(&FileLock());
    return IniFile(SettingsPath()).Load().Value(section, key).value_or(QString());
}

QStringList ReadSectionNames() {
    QMutexLocker locker(&FileLock());
    return IniFile(SettingsPath()).Load().SectionNames();
}

void WriteBoolSetting(const QString& section, const QString& key, bool value) {
    WriteSetting(section, key, value ? QStringLiteral("-1") : QStringLiteral("0"));
}

bool ReadBoolSetting(const QString& section, const QString& key) {
    return ReadIntSetting(section, key) != 0;
}

void WriteIntSetting(const QString& section, const QString& key, qint64 value) {
    WriteSetting(section, key, QString::number(value));
}

qint64 ReadIntSetting(const QString& section, const QString& key) {
    return ParseLenientInt(ReadSetting(section, key));
}

qint64 ParseLenientInt(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        const int digit = text[i].unicode() - u'0';
        if (value > (kMax - digit) / 10)
            return negative ? -kMax : kMax; // absurdly long numbers saturate
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

bool IsPlacementSection(const QString& section) {
    return section.startsWith(QLatin1String("Prm_"), Qt::CaseSensitive);
}

QString TrimAtNul(const QString& text) {
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

bool FileExists(const QString& path) {
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && info.isFile();
}

} // namespace kestrane
