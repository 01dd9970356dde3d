/*
 * Remembers which certificate fingerprints and SSH host keys the person accepted for each server:
 * in memory for this run, and in two files in the data folder. Lookups check the in-memory map
 * first and otherwise reread the file on each call. Saving rereads the file, replaces that
 * server's entry, rewrites the whole file with private access, and drops this run's choice for the
 * server. One mutex guards the map and every file read and rewrite. ApplyTrust pins the result
 * into connection settings: certificates for TLS protocols, host keys for SFTP.
 */
#include "remote/TrustStore.h"

#include "app/AppPaths.h"
#include "settings/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

namespace kestrane {

namespace {

// Far beyond any real list; a file larger than that is not ours to read.
constexpr qint64 kMaxTrustFileBytes = 1024 * 1024;

// Guards ThisRun and each file's read-then-rewrite.
QMutex& TrustLock() {
    static QMutex lock;
    return lock;
}

// Keys as ThisRunKey builds them. Values are upper-case certificate hex or "SHA256:" host-key
// fingerprints.
QHash<QString, QString>& ThisRun() {
    static QHash<QString, QString> trusted;
    return trusted;
}

QString ServerKey(const QString& host, int port) {
    // Example: " Example.COM" on port 990 gives "example.com:990". The port is part of the key, so
    // another port is another server.
    return host.trimmed().toLower() + QLatin1Char(':') + QString::number(port);
}

// This run's choices: host keys apart from certificates, whatever the port.
QString ThisRunKey(const QString& host, int port, const QString& fingerprint) {
    // A "SHA256:" fingerprint is a host key, kept under "ssh host:port", so it never overwrites
    // the certificate choice for the same server.
    return (fingerprint.startsWith(QLatin1String("SHA256:")) ? QStringLiteral("ssh ") : QString()) +
           ServerKey(host, port);
}

// How known_hosts names a server: "host" on port 22, "[host]:port" elsewhere.
QString KnownHostsName(const QString& host, int port) {
    const QString name = host.trimmed().toLower();
    // Example: port 2222 gives "[example.com]:2222".
    return port == 22 ? name
                      : QLatin1Char('[') + name + QStringLiteral("]:") + QString::number(port);
}

// The file's keys by server name ("type base64"), in the file's order; false when it exists and
// cannot be read. Lines of other forms (hashed names, markers, comments) are kept as they are.
bool ReadKnownHosts(QStringList& lines) {
    QFile file(KnownHostsPath());
    // A missing file counts as empty and readable; `lines` is left untouched.
    if (!file.exists())
        return true;
    // A file over 1 MiB counts as unreadable.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxTrustFileBytes)
        return false;
    // Empty lines are dropped, so a rewrite drops them too.
    lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return true;
}

// The key a known_hosts line gives `name`, or empty.
QByteArray KeyFor(const QString& line, const QString& name) {
    const QStringList parts = line.simplified().split(QLatin1Char(' '));
    // Needs names, type and key. Comment and marker lines never match. Names are compared exactly
    // in the comma-separated list, so hashed names never match.
    if (parts.size() < 3 || parts[0].startsWith(QLatin1Char('#')) ||
        parts[0].startsWith(QLatin1Char('@')) || !parts[0].split(QLatin1Char(',')).contains(name))
        return {};
    const QByteArray key = QByteArray::fromBase64(parts[2].toLatin1());
    // The type HostKeyType reads from the key itself must equal the line's type field.
    return HostKeyType(key) == parts[1] ? key : QByteArray();
}

bool IsFingerprint(const QString& text) {
    // 32 colon-separated pairs of upper-case hex digits. Callers upper-case the text before
    // testing it.
    static const QRegularExpression sha256(QStringLiteral("^([0-9A-F]{2}:){31}[0-9A-F]{2}$"));
    return sha256.match(text).hasMatch();
}

// The file's lines by server; false when it exists and cannot be read.
bool ReadTrustFile(QHash<QString, QString>& trusted, QStringList& order) {
    QFile file(TrustFilePath());
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxTrustFileBytes)
        return false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList parts = line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A line that is not "server fingerprint" is no trust at all.
        if (parts.size() != 2 || !IsFingerprint(parts[1].toUpper()))
            continue;
        // A server listed twice keeps its first position but takes the later fingerprint. A line
        // that fails the test is dropped, so the next save removes it.
        if (!trusted.contains(parts[0]))
            order.append(parts[0]);
        trusted.insert(parts[0], parts[1].toUpper());
    }
    return true;
}

} // namespace

QString TrustFilePath() {
    return QDir(DataFolder()).filePath(QStringLiteral("Kestrane-certificats.txt"));
}

QString TrustedFingerprint(const QString& host, int port) {
    const QString key = ServerKey(host, port);
    QMutexLocker locker(&TrustLock());
    // This run's choice outranks the saved one.
    if (const auto found = ThisRun().constFind(key); found != ThisRun().constEnd())
        return found.value();
    QHash<QString, QString> trusted;
    QStringList order;
    // A read failure is ignored here: an unreadable file simply trusts nothing.
    ReadTrustFile(trusted, order);
    return trusted.value(key);
}

bool TrustForGood(const QString& host, int port, const QString& fingerprint, QString* error) {
    const QString key = ServerKey(host, port);
    QMutexLocker locker(&TrustLock());
    QHash<QString, QString> trusted;
    QStringList order;
    if (!ReadTrustFile(trusted, order)) {
        if (error)
            *error = QStringLiteral("Le fichier « %1 » existe mais ne peut pas être lu.")
                         .arg(QDir::toNativeSeparators(TrustFilePath()));
        return false;
    }
    // A new server goes last; a known one keeps its place.
    if (!trusted.contains(key))
        order.append(key);
    // Upper-cased to match how ReadTrustFile stores fingerprints.
    trusted.insert(key, fingerprint.toUpper());
    QByteArray contents;
    for (const QString& server : std::as_const(order))
        contents +=
            (server + QLatin1Char(' ') + trusted.value(server) + QLatin1Char('\n')).toUtf8();
    // Later lookups then find the saved fingerprint.
    ThisRun().remove(key);
    return ReplaceFileWhole(TrustFilePath(), contents, error, FileAccess::Private);
}

int PortOf(const RemoteSettings& settings) {
    // A port of 0 or below means the protocol's usual port.
    return settings.port > 0 ? settings.port : UsualPort(settings.protocol);
}

void ApplyTrust(RemoteSettings& settings) {
    // For other protocols pinnedFingerprint is left as it is.
    if (UsesTls(settings.protocol))
        settings.pinnedFingerprint = TrustedFingerprint(settings.host, PortOf(settings));
    else if (settings.protocol == RemoteProtocol::Sftp)
        settings.pinnedFingerprint = TrustedHostKey(settings.host, PortOf(settings));
}

void TrustForThisRun(const QString& host, int port, const QString& fingerprint) {
    QMutexLocker locker(&TrustLock());
    // A host key's base64 is case-sensitive; a certificate's hex is not.
    ThisRun().insert(ThisRunKey(host, port, fingerprint),
                     fingerprint.startsWith(QLatin1String("SHA256:")) ? fingerprint
                                                                      : fingerprint.toUpper());
}

QString KnownHostsPath() {
    return QDir(DataFolder()).filePath(QStringLiteral("Kestrane-known_hosts"));
}

QString TrustedHostKey(const QString& host, int port) {
    QMutexLocker locker(&TrustLock());
    // The same prefix ThisRunKey adds for "SHA256:" fingerprints.
    const QString runKey = QStringLiteral("ssh ") + ServerKey(host, port);
    if (const auto found = ThisRun().constFind(runKey); found != ThisRun().constEnd())
        return found.value();
    QStringList lines;
    ReadKnownHosts(lines);
    const QString name = KnownHostsName(host, port);
    // The first line that gives this name a valid key wins.
    for (const QString& line : std::as_const(lines)) {
        if (const QByteArray key = KeyFor(line, name); !key.isEmpty())
            return HostKeyFingerprint(key);
    }
    return {};
}

bool TrustHostKeyForGood(const QString& host, int port, const PeerIdentity& peer, QString* error) {
    // publicKey is "type base64"; section 1 is the base64. A key whose type cannot be read is
    // refused before the file is touched.
    if (HostKeyType(QByteArray::fromBase64(peer.publicKey.section(QLatin1Char(' '), 1).toLatin1()))
            .isEmpty()) {
        if (error)
            *error = QStringLiteral("La clé du serveur est illisible.");
        return false;
    }
    QMutexLocker locker(&TrustLock());
    QStringList lines;
    // An unreadable file is left as it is.
    if (!ReadKnownHosts(lines)) {
        if (error)
            *error = QStringLiteral("Le fichier « %1 » existe mais ne peut pas être lu.")
                         .arg(QDir::toNativeSeparators(KnownHostsPath()));
        return false;
    }
    // The server's earlier keys go: the one trusted now takes their place.
    const QString name = KnownHostsName(host, port);
    // Removes the whole line even when that line also names other servers.
    lines.removeIf([&name](const QString& line) { return !KeyFor(line, name).isEmpty(); });
    lines.append(name + QLatin1Char(' ') + peer.publicKey);
    ThisRun().remove(QStringLiteral("ssh ") + ServerKey(host, port));
    // Joined with newlines, plus a final newline.
    return ReplaceFileWhole(KnownHostsPath(),
                            (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(), error,
                            FileAccess::Private);
}

void ForgetThisRunsTrust() {
    QMutexLocker locker(&TrustLock());
    // The saved files are untouched.
    ThisRun().clear();
}

} // namespace kestrane
