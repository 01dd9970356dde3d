#include "profiles/ConnectionProfile.h"

#include "scrambling/PasswordCodec.h"
#include "settings/Settings.h"

namespace kestrane {

namespace {

QString Key(const char* key) {
    return QString::fromLatin1(key);
}

} // namespace

ConnectionProfile& CurrentProfile() {
    static ConnectionProfile profile = [] {
        ConnectionProfile standard;
        standard.name = StandardProfileName();
        return standard;
    }();
    return profile;
}

QString AccountLabel(const ConnectionProfile& profile) {
    QString label;
    if (!profile.subdomain.isEmpty())
        label = QLatin1Char('[') + profile.subdomain + QLatin1String("] ");
    return label + profile.login + QLatin1Char('@') + profile.server;
}

QString AccountLabel() {
    return AccountLabel(CurrentProfile());
}

QStringList ListProfileNames() {
    QStringList names;
    for (const QString& section : ReadSectionNames()) {
        if (!IsPlacementSection(section))
            names.append(section);
    }
    if (names.isEmpty())
        names.append(StandardProfileName());
    return names;
}

QString StoredCurrentProfileName() {
    const QString name = ReadSetting(StandardProfileName(), Key("Profil"));
    return name.isEmpty() ? StandardProfileName() : name;
}

QString EscapeDescription(const QString& description) {
    QString text = description;
    text.replace(QLatin1String("\r\n"), QLatin1String("~"));
    text.replace(QLatin1Char('\n'), QLatin1Char('~'));
    text.replace(QLatin1Char('\r'), QLatin1Char('~'));
    return text;
}

QString UnescapeDescription(const QString& stored) {
    QString text = stored;
    return text.replace(QLatin1Char('~'), QLatin1Char('\n'));
}

QString EncodeTimeZone(bool on, int offset) {
    return on ? QString::number(offset) : QStringLiteral("N/A");
}

void DecodeTimeZone(const QString& stored, bool& on, int& offset) {
    on = stored != QLatin1String("N/A");
    offset = on ? static_cast<int>(ParseLenientInt(stored)) : 0;
}

void LoadProfile(ConnectionProfile& profile) {
    const QString& s = profile.name;
    profile.server = ReadSetting(s, Key("Serveur"));
    profile.port = static_cast<int>(ReadIntSetting(s, Key("PortFTP")));
    profile.login = ReadSetting(s, Key("Login"));
    profile.subdomain = ReadSetting(s, Key("SDomain"));
    profile.password = DecodePassword(ReadSetting(s, Key("Password")));
    profile.publicAddress = ReadSetting(s, Key("Publique"));
    profile.fullPaths = ReadBoolSetting(s, Key("NomComplet"));
    profile.destination = ReadSetting(s, Key("Destination"));
    profile.description = UnescapeDescription(ReadSetting(s, Key("Description")));
    profile.transferMode = static_cast<int>(ReadIntSetting(s, Key("TransfertMode")));
    DecodeTimeZone(ReadSetting(s, Key("FuseauHoraire")), profile.timeZoneOn,
                   profile.timeZoneOffset);
}

void SaveProfile(const ConnectionProfile& profile) {
    const QString& s = profile.name;
    WriteSetting(StandardProfileName(), Key("Profil"), s);
    WriteSetting(s, Key("Serveur"), profile.server);
    WriteIntSetting(s, Key("PortFTP"), profile.port);
    WriteQuotedSetting(s, Key("Login"), profile.login);
    WriteQuotedSetting(s, Key("Password"), EncodePassword(profile.password));
    WriteSetting(s, Key("SDomain"), profile.subdomain);
    WriteSetting(s, Key("Publique"), profile.publicAddress);
    WriteBoolSetting(s, Key("NomComplet"), profile.fullPaths);
    WriteSetting(s, Key("Destination"), profile.destination);
    WriteSetting(s, Key("Description"), EscapeDescription(profile.description));
    WriteIntSetting(s, Key("TransfertMode"), profile.transferMode);
    WriteSetting(s, Key("FuseauHoraire"),
                 EncodeTimeZone(profile.timeZoneOn, profile.timeZoneOffset));
}

void ConvertStoredPasswordsOnce() {
    if (ReadIntSetting(StandardProfileName(), Key("CryptagePW")) != 0)
        return;
    for (const QString& name : ListProfileNames()) {
        const QString plain = ReadSetting(name, Key("Password"));
        if (!plain.isEmpty())
            WriteQuotedSetting(name, Key("Password"), EncodePassword(plain));
    }
    WriteBoolSetting(StandardProfileName(), Key("CryptagePW"), true);
}

QString CapitalizeFirst(const QString& name) {
    if (name.isEmpty())
        return name;
    return name.left(1).toUpper() + name.mid(1);
}

ProfileNameCheck CheckProfileName(const QString& name, const QStringList& existing) {
    if (IsPlacementSection(name))
        return ProfileNameCheck::Forbidden;
    if (existing.contains(name, Qt::CaseSensitive))
        return ProfileNameCheck::Exists;
    return ProfileNameCheck::Accepted;
}

} // namespace kestrane
