#pragma once

#include "profiles/ConnectionProfile.h"

#include <QString>
#include <QStringList>

// The connection profiles as the settings file keeps them: one section per profile, the name
// of the current one in the standard profile's section. Every change of a profile (a save, a
// rename, a deletion, what the editor confirms) is one replacement of the file, so that a crash
// never leaves a profile half written or lost between two writes.
namespace kestrane {

class SettingsBatch;

// Names of the profile sections, in file order; "Profil standard" alone when there is none.
QStringList ListProfileNames();

// The name stored as the current profile ("Profil"), "Profil standard" when none.
QString StoredCurrentProfileName();
void StoreCurrentProfileName(const QString& name);

// Reads the section named by profile.name into the other fields.
void LoadProfile(ConnectionProfile& profile);
// Writes "Profil" and every field, in the stored order.
void SaveProfile(const ConnectionProfile& profile);
// The profile's section takes its new name with every field: the old section goes in the same
// write.
void RenameStoredProfile(const QString& oldName, const ConnectionProfile& renamed);
void DeleteStoredProfile(const QString& name);
// Stores a new destination folder in the profile's section (and in the profile).
void StoreDestination(ConnectionProfile& profile, const QString& destination);
// After the keyring answered for the profile's password: when it holds it, the section gives
// its password up and says the keyring has it; otherwise it keeps its password and no longer
// says so. Nothing is written for a profile that is gone (renamed or deleted meanwhile).
void StoreKeyringHolds(const QString& name, bool holds);
// Writes the subdomain, the public address and the destination alone: a window holding a copy
// of the profile leaves the rest of the section (its password, its keyring) as it is now.
void StoreSiteFolder(const ConnectionProfile& profile);

// Settings files written before passwords were scrambled are converted once: every stored
// password is written back scrambled and "CryptagePW" is set.
void ConvertStoredPasswordsOnce();

} // namespace kestrane
