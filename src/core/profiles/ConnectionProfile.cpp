/*
 * Builds the single in-memory current profile and the text forms of a profile: the account and
 * site labels, the one-line description and the stored time-zone value, plus the check on a new
 * profile name. Each escape or encode function has a reverse that reads its text back when a
 * profile is loaded.
 */
#include "profiles/ConnectionProfile.h"

#include "settings/Settings.h"

namespace kestrane {

ConnectionProfile& CurrentProfile() {
    // Built once, at the first call, with the standard profile's name and every other field at its
    // default; every caller gets this same object.
    static ConnectionProfile profile = [] {
        ConnectionProfile standard;
        standard.name = StandardProfileName();
        return standard;
    }();
    return profile;
}

QString AccountLabel(const ConnectionProfile& profile) {
    QString label;
    // Example: subdomain "www", login "user", server "host" gives "[www] user@host"; with no
    // subdomain it is "user@host".
    if (!profile.subdomain.isEmpty())
        label = QLatin1Char('[') + profile.subdomain + QLatin1String("] ");
    return label + profile.login + QLatin1Char('@') + profile.server;
}

QString SiteLabel(const ConnectionProfile& profile) {
    return AccountLabel(profile) + QStringLiteral(" (") + ProtocolKey(profile.protocol) +
           QLatin1Char(')');
}

QString AccountLabel() {
    return AccountLabel(CurrentProfile());
}

QString EscapeDescription(const QString& description) {
    QString text = description;
    // The pair is replaced first, so a Windows line end gives one "~" rather than two.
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

QString CapitalizeFirst(const QString& name) {
    if (name.isEmpty())
        return name;
    return name.left(1).toUpper() + name.mid(1);
}

ProfileNameCheck CheckProfileName(const QString& name, const QStringList& existing) {
    // The placement check comes first, so a reserved name is Forbidden even when it is also in the
    // list. The list match is case-sensitive, so "Site" is accepted beside "site".
    if (IsPlacementSection(name))
        return ProfileNameCheck::Forbidden;
    if (existing.contains(name, Qt::CaseSensitive))
        return ProfileNameCheck::Exists;
    return ProfileNameCheck::Accepted;
}

} // namespace kestrane
