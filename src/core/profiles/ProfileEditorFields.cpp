/*
 * Turns what the profile editor holds into the profile's stored keys, and builds the time-zone
 * choices the editor shows. The zone entries and the saved value are tied: SaveEditorFields reads
 * the offset back from an entry's text, and TimeZoneEntryIndex finds the entry for stored values
 * by the same reading. Entry texts must therefore keep their three-character "GMT" prefix.
 */
#include "profiles/ProfileEditorFields.h"

#include "profiles/ConnectionProfile.h"
#include "scrambling/PasswordCodec.h"
#include "settings/Settings.h"
#include "text/Formatting.h"

namespace kestrane {

namespace {

const QString kNoAdjustment = QStringLiteral("Pas d'ajustement");

// The number of an entry "GMT+2" or "GMT-5", read from its fourth character on.
qint64 EntryOffset(const QString& entry) {
    return ParseLenientInt(entry.mid(3));
}

} // namespace

void SaveEditorFields(const QString& section, const ProfileEditorFields& fields) {
    // Example: "GMT+2" is saved as "2" and "GMT-5" as "-5". The no-adjustment entry is saved as
    // "N/A", the value DecodeTimeZone reads as off.
    const QString zone = fields.timeZoneEntry == kNoAdjustment
                             ? QStringLiteral("N/A")
                             : QString::number(EntryOffset(fields.timeZoneEntry));
    // Every key goes into one batch, so the section is written in a single replacement of the
    // file.
    WriteSettings([&](SettingsBatch& batch) {
        const auto plain = [&](const char* key, const QString& value) {
            batch.Write(section, QLatin1String(key), TrimBlanks(value));
        };
        const auto quoted = [&](const char* key, const QString& value) {
            batch.WriteQuoted(section, QLatin1String(key), value);
        };
        plain("Serveur", fields.server);
        quoted("Login", TrimBlanks(fields.login));
        // A password bound for the keyring stays in the file until the keyring holds it.
        quoted("Password", EncodePassword(TrimBlanks(fields.password)));
        plain("PortFTP", fields.port);
        plain("SDomain", fields.subdomain);
        plain("Publique", fields.publicAddress);
        batch.WriteBool(section, QStringLiteral("NomComplet"), fields.fullPaths);
        plain("Description", EscapeDescription(TrimBlanks(fields.description)));
        batch.Write(section, QStringLiteral("FuseauHoraire"), zone);
        batch.Write(section, QStringLiteral("TransfertMode"),
                    fields.passive ? QStringLiteral("0") : QStringLiteral("1"));
        batch.Write(section, QStringLiteral("Protocole"), ProtocolKey(fields.protocol));
        // Only in a profile that has a key: an empty value takes the key away.
        plain("ClePrivee", fields.keyFile);
        plain("PhraseCle", EncodePassword(fields.keyPassphrase));
        // A true flag is stored as "-1"; false is stored as an empty value.
        plain("VerifierAdresses", fields.verifyAddresses ? QStringLiteral("-1") : QString());
        // The default count is stored as an empty value, which LoadProfile reads back as the
        // default.
        plain("Connexions", fields.connections == ConnectionProfile::kDefaultConnections
                                ? QString()
                                : QString::number(fields.connections));
        plain("Trousseau", fields.keyring ? QStringLiteral("-1") : QString());
    });
}

QStringList TimeZoneEntries() {
    QStringList entries{kNoAdjustment};
    // Index 0 is the no-adjustment entry, 1 to 12 hold GMT-12 to GMT-1, and 13 to 26 hold GMT+0 to
    // GMT+13: 27 entries. QString::number writes the minus sign itself, so only the second loop
    // adds "+".
    for (int offset = -12; offset <= -1; ++offset)
        entries.append(QStringLiteral("GMT") + QString::number(offset));
    for (int offset = 0; offset <= 13; ++offset)
        entries.append(QStringLiteral("GMT+") + QString::number(offset));
    return entries;
}

int TimeZoneEntryIndex(bool on, int offset) {
    if (!on)
        return 0;
    const QStringList entries = TimeZoneEntries();
    // The search starts at 1 to skip the no-adjustment entry. Example: offset -5 matches "GMT-5"
    // at index 8, offset 0 matches "GMT+0" at 13, and offset 14 has no entry and gives -1.
    for (int i = 1; i < entries.size(); ++i) {
        if (EntryOffset(entries[i]) == offset)
            return i;
    }
    return -1;
}

QString LocalZoneCaption(int offsetHours) {
    // Example: 0 gives "GMT+0" and -5 gives "GMT-5", since the number carries its own minus.
    const QString sign = offsetHours < 0 ? QString() : QStringLiteral("+");
    return QStringLiteral("(Heure locale: GMT") + sign + QString::number(offsetHours) +
           QLatin1Char(')');
}

} // namespace kestrane
