/*
 * Holds the process's one settings file in a function-local store guarded by a mutex. Reads take
 * the lock and go through IniFile::Document, which parses again only a changed file. Every write
 * builds a SettingsBatch over the document inside ChangeSettings, so each call replaces the file
 * once. ChangeSettings also counts successful writes and reports failures to the handler.
 * SetSettingsPath is meant to come first; until then the file has an empty path.
 */
#include "settings/Settings.h"

#include "app/LogCategories.h"
#include "settings/IniFile.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <limits>
#include <memory>

namespace kestrane {

namespace {

struct SettingsStore {
    QMutex lock; // reads and read-modify-writes of the file must not interleave
    std::unique_ptr<IniFile> file;
    SaveFailureHandler onSaveFailure;
    bool lastSaveFailed = false;
    quint64 writes = 0;
};

SettingsStore& Store() {
    static SettingsStore store;
    return store;
}

// The settings file, under the store's lock.
IniFile& File() {
    SettingsStore& store = Store();
    // Without SetSettingsPath the store gets an IniFile with an empty path rather than none, so
    // callers never meet a null file.
    if (!store.file)
        store.file = std::make_unique<IniFile>(QString());
    return *store.file;
}

template <typename Change> void ChangeSettings(Change change) {
    SettingsStore& store = Store();
    QString error;
    // The handler is copied under the lock and called after the lock is released, so a handler
    // that reads or writes settings does not take the non-recursive mutex a second time.
    SaveFailureHandler tell;
    {
        QMutexLocker locker(&store.lock);
        const bool saved = File().Change(change, &error);
        if (saved)
            ++store.writes;
        // A file that could not be read was told of at start-up; a write that fails is told
        // once, not again until a write succeeds.
        if (!saved && File().Problem().isEmpty() && !store.lastSaveFailed)
            tell = store.onSaveFailure;
        // Example: fail, fail, succeed, fail calls the handler on the first and fourth writes,
        // while the warning below is logged for every failure.
        store.lastSaveFailed = !saved;
    }
    if (!error.isEmpty())
        qCWarning(lcSettings) << "settings not saved:" << error;
    if (tell)
        tell(QStringLiteral("Le changement de réglage n'a pas pu être enregistré.\n\n") + error);
}

// A value that would not read back as written (enclosing quotes are stripped on reading, blanks
// around it trimmed) is stored between quotes, which reading removes.
QString StoredForm(const QString& value) {
    const bool quoted =
        value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'));
    // Called only with non-empty values, since SettingsBatch::Write removes the key on an empty
    // one and front() and back() need a character. Example: "x" with its quotes is stored as
    // ""x"", and reading strips one pair back to "x".
    const bool blanks = value.front().isSpace() || value.back().isSpace();
    return quoted || blanks ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}

} // namespace

void SetSettingsPath(const QString& path) {
    QMutexLocker locker(&Store().lock);
    Store().file = std::make_unique<IniFile>(path);
    // A new file starts a new series of failures, so its first failed write is reported.
    Store().lastSaveFailed = false;
}

QString SettingsPath() {
    QMutexLocker locker(&Store().lock);
    return File().Path();
}

QString SettingsReadProblem() {
    QMutexLocker locker(&Store().lock);
    // Document() is called for its Refresh, so the problem reflects the file as it is now.
    File().Document();
    return File().Problem();
}

void SetSaveFailureHandler(SaveFailureHandler handler) {
    QMutexLocker locker(&Store().lock);
    Store().onSaveFailure = std::move(handler);
}

void SettingsBatch::Write(const QString& section, const QString& key, const QString& value) {
    if (section.isEmpty())
        return;
    if (key.isEmpty())
        m_doc.RemoveSection(section);
    else if (value.isEmpty())
        m_doc.RemoveKey(section, key);
    else
        m_doc.SetValue(section, key, StoredForm(value));
}

void SettingsBatch::WriteQuoted(const QString& section, const QString& key, const QString& value) {
    if (section.isEmpty() || key.isEmpty())
        return;
    // An empty value is stored as "", which keeps the key and reads back empty.
    m_doc.SetValue(section, key, QLatin1Char('"') + value + QLatin1Char('"'));
}

void SettingsBatch::WriteBool(const QString& section, const QString& key, bool value) {
    Write(section, key, value ? QStringLiteral("-1") : QStringLiteral("0"));
}

void SettingsBatch::WriteInt(const QString& section, const QString& key, qint64 value) {
    Write(section, key, QString::number(value));
}

void SettingsBatch::RemoveSection(const QString& section) {
    m_doc.RemoveSection(section);
}

void WriteSettings(const std::function<void(SettingsBatch&)>& changes) {
    // The lock is held while changes runs, so reading settings from inside it would take the mutex
    // a second time.
    ChangeSettings([&](IniDocument& doc) {
        SettingsBatch batch(doc);
        changes(batch);
    });
}

quint64 SettingsFileWrites() {
    QMutexLocker locker(&Store().lock);
    return Store().writes;
}

void WriteSetting(const QString& section, const QString& key, const QString& value) {
    // Returning early also spares a replacement of the file for a batch that would change nothing.
    if (section.isEmpty())
        return; // every write is already on disk
    WriteSettings([&](SettingsBatch& batch) { batch.Write(section, key, value); });
}

void WriteQuotedSetting(const QString& section, const QString& key, const QString& value) {
    WriteSettings([&](SettingsBatch& batch) { batch.WriteQuoted(section, key, value); });
}

QString ReadSetting(const QString& section, const QString& key) {
    QMutexLocker locker(&Store().lock);
    // A missing key and a stored empty value both read as empty.
    return File().Document().Value(section, key).value_or(QString());
}

QStringList ReadSectionNames() {
    QMutexLocker locker(&Store().lock);
    return File().Document().SectionNames();
}

void WriteBoolSetting(const QString& section, const QString& key, bool value) {
    WriteSettings([&](SettingsBatch& batch) { batch.WriteBool(section, key, value); });
}

bool ReadBoolSetting(const QString& section, const QString& key) {
    // Any non-zero leading number is true: "-1" and "1" both are, "abc" is not.
    return ReadIntSetting(section, key) != 0;
}

void WriteIntSetting(const QString& section, const QString& key, qint64 value) {
    WriteSettings([&](SettingsBatch& batch) { batch.WriteInt(section, key, value); });
}

qint64 ReadIntSetting(const QString& section, const QString& key) {
    return ParseLenientInt(ReadSetting(section, key));
}

qint64 ParseLenientInt(const QString& text) {
    qsizetype i = 0;
    // Only spaces and tabs are skipped, and at most one sign is taken: " -12ab" gives -12, while
    // "+" and "--1" give 0.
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
        // Checked before multiplying, so that value * 10 + digit never passes the largest qint64.
        // Twenty nines give that largest value; with a minus sign they give its negation, not the
        // smallest qint64.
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
    // Empty paths and directories give false.
    return !path.isEmpty() && info.exists() && info.isFile();
}

} // namespace kestrane
