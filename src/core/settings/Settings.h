#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The program's settings file. Every read sees the file as it is and every write reaches it at
// once, so a value written by one window is seen by the next read anywhere. (The file is parsed
// again only when it changed.) A file that exists but cannot be read is never written: the
// program then runs on what it holds in memory.
namespace kestrane {

class IniDocument;

void SetSettingsPath(const QString& path);
QString SettingsPath();
// Why the settings file cannot be read, in French; empty when it can (or does not exist yet).
QString SettingsReadProblem();
// Called (from the thread that wrote) when a change could not be written to the disk, with a
// French explanation; once per series of failures.
using SaveFailureHandler = std::function<void(const QString& message)>;
void SetSaveFailureHandler(SaveFailureHandler handler);

// Empty section: nothing to do (every write is already on disk). Empty key: the whole section is
// removed. Empty value: the key is removed. Otherwise key=value is stored.
void WriteSetting(const QString& section, const QString& key, const QString& value);
// Stores the value between double quotes, so that blanks around it survive and an empty value
// keeps the key.
void WriteQuotedSetting(const QString& section, const QString& key, const QString& value);
// Changes made together and written in one replacement of the file (a whole profile, a
// rename): a crash leaves the file with all of them or none. The settings must not be read
// while the changes are made (read what is needed first).
class SettingsBatch {
public:
    // As WriteSetting and WriteQuotedSetting.
    void Write(const QString& section, const QString& key, const QString& value);
    void WriteQuoted(const QString& section, const QString& key, const QString& value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void WriteInt(const QString& section, const QString& key, qint64 value);
    void RemoveSection(const QString& section);

private:
    friend void WriteSettings(const std::function<void(SettingsBatch&)>& changes);
    explicit SettingsBatch(IniDocument& doc) : m_doc(doc) {}
    IniDocument& m_doc;
};
void WriteSettings(const std::function<void(SettingsBatch&)>& changes);

// For tests: how many times the settings file was replaced so far.
quint64 SettingsFileWrites();
// The stored value without enclosing quotes; empty when the section or key is missing.
QString ReadSetting(const QString& section, const QString& key);
// Section names in file order.
QStringList ReadSectionNames();

// Booleans are stored as "-1" and "0"; integers as decimal text.
void WriteBoolSetting(const QString& section, const QString& key, bool value);
bool ReadBoolSetting(const QString& section, const QString& key);
void WriteIntSetting(const QString& section, const QString& key, qint64 value);
qint64 ReadIntSetting(const QString& section, const QString& key);

// The leading decimal number of a text (blanks and a sign allowed before it); 0 when the text is
// empty or does not begin with a number.
qint64 ParseLenientInt(const QString& text);

// Window-placement sections begin with "Prm_", in exactly that letter case; every other section
// but the standard one is a connection profile.
bool IsPlacementSection(const QString& section);

QString TrimAtNul(const QString& text);
bool FileExists(const QString& path);

} // namespace kestrane
