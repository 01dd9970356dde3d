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

QMutex& TrustLock() {
    static QMutex lock;
    return lock;
}

QHash<QString, QString>& ThisRun() {
    static QHash<QString, QString> trusted;
    return trusted;
}

QString ServerKey(const QString& host, int port) {
    return host.trimmed().toLower() + QLatin1Char(':') + QString::number(port);
}

bool IsFingerprint(const QString& text) {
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
    if (const auto found = ThisRun().constFind(key); found != ThisRun().constEnd())
        return found.value();
    QHash<QString, QString> trusted;
    QStringList order;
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
    if (!trusted.contains(key))
        order.append(key);
    trusted.insert(key, fingerprint.toUpper());
    QByteArray contents;
    for (const QString& server : std::as_const(order))
        contents +=
            (server + QLatin1Char(' ') + trusted.value(server) + QLatin1Char('\n')).toUtf8();
    ThisRun().remove(key);
    return ReplaceFileWhole(TrustFilePath(), contents, error, FileAccess::Private);
}

int PortOf(const RemoteSettings& settings) {
    return settings.port > 0 ? settings.port : UsualPort(settings.protocol);
}

void ApplyTrust(RemoteSettings& settings) {
    if (UsesTls(settings.protocol))
        settings.pinnedFingerprint = TrustedFingerprint(settings.host, PortOf(settings));
}

void TrustForThisRun(const QString& host, int port, const QString& fingerprint) {
    QMutexLocker locker(&TrustLock());
    ThisRun().insert(ServerKey(host, port), fingerprint.toUpper());
}

void ForgetThisRunsTrust() {
    QMutexLocker locker(&TrustLock());
    ThisRun().clear();
}

} // namespace kestrane
