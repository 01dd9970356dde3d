/*
 * Reads and writes connection profiles in the settings file, one section each, with the current
 * profile's name kept under "Profil" in the standard section. Whole-profile saves and renames go
 * through WriteFields inside a single WriteSettings batch. The narrower store functions write only
 * their own keys, so values held elsewhere in the section stay as they are. LoadProfile reverses
 * WriteFields key by key, decoding the scrambled password and passphrase, the escaped description
 * and the time zone.
 */
#include "profiles/ProfileStore.h"

#include "scrambling/PasswordCodec.h"
#include "settings/Options.h"
#include "settings/Settings.h"
#include "site/FileActions.h"

namespace kestrane {

namespace {

// Turns a Latin-1 key literal into the QString that the settings calls take.
QString Key(const char* key) {
    return QString::fromLatin1(key);
}

// Every field of the profile, in the order the program always wrote them.
void WriteFields(SettingsBatch& batch, const ConnectionProfile& profile) {
    const QString& s = profile.name;
    // Every full write also records this profile as the stored current one.
    batch.Write(StandardProfileName(), Key("Profil"), s);
    batch.Write(s, Key("Serveur"), profile.server);
    batch.WriteInt(s, Key("PortFTP"), profile.port);
    batch.WriteQuoted(s, Key("Login"), profile.login);
    // As in the file: a profile whose keyring holds its password has none in memory.
    batch.WriteQuoted(s, Key("Password"), EncodePassword(profile.password));
    batch.Write(s, Key("SDomain"), profile.subdomain);
    batch.Write(s, Key("Publique"), profile.publicAddress);
    batch.WriteBool(s, Key("NomComplet"), profile.fullPaths);
    batch.Write(s, Key("Destination"), profile.destination);
    batch.Write(s, Key("Description"), EscapeDescription(profile.description));
    batch.WriteInt(s, Key("TransfertMode"), profile.transferMode);
    batch.Write(s, Key("FuseauHoraire"),
                EncodeTimeZone(profile.timeZoneOn, profile.timeZoneOffset));
    // Last: a key the Windows version does not know, and ignores.
    batch.Write(s, Key("Protocole"), ProtocolKey(profile.protocol));
    // Only in a profile that has a key: an empty value takes the key away.
    batch.Write(s, Key("ClePrivee"), profile.keyFile);
    batch.Write(s, Key("PhraseCle"), EncodePassword(profile.keyPassphrase));
    batch.Write(s, Key("VerifierAdresses"),
                profile.verifyAddresses ? QStringLiteral("-1") : QString());
    batch.Write(s, Key("Connexions"),
                profile.connections == ConnectionProfile::kDefaultConnections
                    ? QString()
                    : QString::number(profile.connections));
    batch.Write(s, Key("Trousseau"), profile.keyring ? QStringLiteral("-1") : QString());
}

} // namespace

void StoreKeyringHolds(const QString& name, bool holds) {
    // ListProfileNames always answers the standard name, so the standard profile counts as present
    // even when the file has no section for it.
    if (!ListProfileNames().contains(name))
        return;
    WriteSettings([&](SettingsBatch& batch) {
        // Only a held password is cleared. When the keyring does not hold it, the stored password
        // is left untouched and only the flag is emptied.
        if (holds)
            batch.WriteQuoted(name, Key("Password"), QString());
        batch.Write(name, Key("Trousseau"), holds ? QStringLiteral("-1") : QString());
    });
}

void StoreSiteFolder(const ConnectionProfile& profile) {
    WriteSettings([&](SettingsBatch& batch) {
        batch.Write(profile.name, Key("SDomain"), profile.subdomain);
        batch.Write(profile.name, Key("Publique"), profile.publicAddress);
        batch.Write(profile.name, Key("Destination"), profile.destination);
    });
}

void StoreDestination(ConnectionProfile& profile, const QString& destination) {
    // Memory and file are both updated. The file write touches this one key and leaves the rest of
    // the section alone.
    profile.destination = destination;
    WriteSetting(profile.name, Key("Destination"), destination);
}

QStringList ListProfileNames() {
    QStringList names;
    for (const QString& section : ReadSectionNames()) {
        if (!IsPlacementSection(section))
            names.append(section);
    }
    // An empty file, or one with only placement sections, still gives one name, so callers always
    // have a profile to select.
    if (names.isEmpty())
        names.append(StandardProfileName());
    return names;
}

QString StoredCurrentProfileName() {
    const QString name = ReadSetting(StandardProfileName(), Key("Profil"));
    // An absent or empty "Profil" falls back to the standard profile.
    return name.isEmpty() ? StandardProfileName() : name;
}

void StoreCurrentProfileName(const QString& name) {
    WriteSetting(StandardProfileName(), Key("Profil"), name);
}

void LoadProfile(ConnectionProfile& profile) {
    const QString& s = profile.name;
    profile.protocol = ProtocolOfKey(ReadSetting(s, Key("Protocole")));
    profile.server = ReadSetting(s, Key("Serveur"));
    profile.port = static_cast<int>(ReadIntSetting(s, Key("PortFTP")));
    profile.login = ReadSetting(s, Key("Login"));
    profile.subdomain = ReadSetting(s, Key("SDomain"));
    profile.keyring = ReadBoolSetting(s, Key("Trousseau"));
    // A password left in the file beside the keyring (written by the Windows version, say) is
    // still the profile's.
    profile.password = DecodePassword(ReadSetting(s, Key("Password")));
    profile.keyFile = ReadSetting(s, Key("ClePrivee"));
    profile.keyPassphrase = DecodePassword(ReadSetting(s, Key("PhraseCle")));
    profile.verifyAddresses = ReadBoolSetting(s, Key("VerifierAdresses"));
    // The raw text chooses between the default and the stored value. An absent or empty key gives
    // 3; anything else is read as a number and kept between 1 and 10, so "0" gives 1 and "25"
    // gives 10.
    const QString connections = ReadSetting(s, Key("Connexions"));
    profile.connections = connections.isEmpty()
                              ? ConnectionProfile::kDefaultConnections
                              : std::clamp(static_cast<int>(ReadIntSetting(s, Key("Connexions"))),
                                           1, ConnectionProfile::kMostConnections);
    // Stored with a final "/" by the Windows version or by hand: every address would double it.
    profile.publicAddress = TidyPublicAddress(ReadSetting(s, Key("Publique")));
    profile.fullPaths = ReadBoolSetting(s, Key("NomComplet"));
    profile.destination = ReadSetting(s, Key("Destination"));
    profile.description = UnescapeDescription(ReadSetting(s, Key("Description")));
    profile.transferMode = static_cast<int>(ReadIntSetting(s, Key("TransfertMode")));
    // "N/A" gives off with offset 0; any other text gives on with its number.
    DecodeTimeZone(ReadSetting(s, Key("FuseauHoraire")), profile.timeZoneOn,
                   profile.timeZoneOffset);
}

void SaveProfile(const ConnectionProfile& profile) {
    WriteSettings([&](SettingsBatch& batch) { WriteFields(batch, profile); });
}

void RenameStoredProfile(const QString& oldName, const ConnectionProfile& renamed) {
    WriteSettings([&](SettingsBatch& batch) {
        // The old section is removed and the new one written in the same batch, so a crash leaves
        // either the old section or the new one. Keys of the old section that WriteFields does not
        // write are not carried over.
        batch.RemoveSection(oldName);
        WriteFields(batch, renamed);
    });
}

void DeleteStoredProfile(const QString& name) {
    WriteSettings([&](SettingsBatch& batch) { batch.RemoveSection(name); });
}

void ConvertStoredPasswordsOnce() {
    // Once the CryptagePW option is set, this returns at once, so scrambled passwords are never
    // scrambled a second time.
    if (ReadOption(Option::CryptagePW))
        return;
    QList<std::pair<QString, QString>> passwords;
    // All passwords are read before the write begins, so the batch writes only the values gathered
    // here.
    for (const QString& name : ListProfileNames())
        passwords.append({name, ReadSetting(name, Key("Password"))});
    WriteSettings([&](SettingsBatch& batch) {
        for (const auto& [name, plain] : passwords) {
            // Empty passwords are left as they are.
            if (!plain.isEmpty())
                batch.WriteQuoted(name, Key("Password"), EncodePassword(plain));
        }
        // The flag is set in the same batch as the passwords, so the file never holds converted
        // passwords without the flag, or the flag without them.
        batch.WriteBool(StandardProfileName(), OptionKey(Option::CryptagePW), true);
    });
}

} // namespace kestrane
