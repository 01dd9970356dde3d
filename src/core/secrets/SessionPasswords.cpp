/*
 * Keeps this run's passwords and refused accounts in two process-wide tables behind one mutex,
 * keyed by the string AccountKey builds. Remembering, forgetting and refusing each update both
 * tables, so an account is never both remembered and refused. NeedOf reads both tables through the
 * same functions to choose Ready, FromKeyring or Ask.
 */
#include "secrets/SessionPasswords.h"

#include "remote/RemoteProtocol.h"

#include <QHash>
#include <QSet>
#include <mutex>

namespace kestrane {

namespace {

// One lock covers both tables, so a change to one and the other is seen as a single step.
std::mutex g_lock;

QHash<QString, QString>& Passwords() {
    static QHash<QString, QString> passwords;
    return passwords;
}

QSet<QString>& Refused() {
    static QSet<QString> refused;
    return refused;
}

} // namespace

// A port of 0 or below takes the protocol's usual port, and the server is trimmed and lowercased
// while the login keeps its case. So " Host" and "host" share one entry, but "Ann" and "ann" do
// not.
QString AccountKey(const ConnectionProfile& profile) {
    const int port = profile.port > 0 ? profile.port : UsualPort(profile.protocol);
    return ProtocolKey(profile.protocol).toLower() + QStringLiteral("://") + profile.login +
           QLatin1Char('@') + profile.server.trimmed().toLower() + QLatin1Char(':') +
           QString::number(port);
}

QString SessionPassword(const QString& account) {
    const std::lock_guard guard(g_lock);
    return Passwords().value(account);
}

void RememberForSession(const QString& account, const QString& password) {
    const std::lock_guard guard(g_lock);
    Passwords().insert(account, password);
    Refused().remove(account);
}

void ForgetSessionPassword(const QString& account) {
    const std::lock_guard guard(g_lock);
    Passwords().remove(account);
    Refused().remove(account);
}

void RefuseSessionPassword(const QString& account) {
    const std::lock_guard guard(g_lock);
    Passwords().remove(account);
    Refused().insert(account);
}

bool WasRefused(const QString& account) {
    const std::lock_guard guard(g_lock);
    return Refused().contains(account);
}

// An empty password in memory counts as none.
PasswordNeed NeedOf(const ConnectionProfile& profile) {
    if (!profile.password.isEmpty() || !SessionPassword(AccountKey(profile)).isEmpty())
        return PasswordNeed::Ready;
    // An SFTP profile with a key file needs no password, even when it has none.
    if (profile.protocol == RemoteProtocol::Sftp && !profile.keyFile.trimmed().isEmpty())
        return PasswordNeed::Ready;
    // A refused account is asked again and not read from the keyring until RememberForSession or
    // ForgetSessionPassword clears the refusal.
    return profile.keyring && !WasRefused(AccountKey(profile)) ? PasswordNeed::FromKeyring
                                                               : PasswordNeed::Ask;
}

} // namespace kestrane
