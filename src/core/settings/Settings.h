#pragma once

#include <QString>
#include <QStringList>

// The program's settings file. Every read goes to the file and every write reaches it at once,
// so a value written by one window is seen by the next read anywhere.
namespace kestrane {

void SetSettingsPath(const QString& path);
QString SettingsPath();

// Empty section: nothing to do (every write is already on disk). Empty key: the whole section is
// removed. Empty value: the key is removed. Otherwise key=value is stored.
void WriteSetting(const QString& section, const QString& key, const QString& value);
// Stores the value between double quotes, so that blanks around it survive and an empty value
// keeps the key.
void WriteQuotedSetting(const QString& section, const QString& key, const QString& value);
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
