/*
 * Formats a server's certificate or SSH host key for display, and derives a host key's SHA-256
 * fingerprint and its type from the raw key bytes.
 */
#include "remote/PeerIdentity.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace kestrane {

// The fingerprint's prefix chooses the layout: a host key shows only its type and fingerprint.
QString IdentityDetails(const PeerIdentity& peer) {
    if (peer.IsHostKey())
        return QStringLiteral("Type de clé : %1\nEmpreinte SHA-256 :\n%2")
            .arg(peer.subject, peer.fingerprint);
    return QStringLiteral("Sujet : %1\nÉmetteur : %2\nValable du %3 au %4\nEmpreinte SHA-256 :\n%5")
        .arg(peer.subject, peer.issuer, peer.validFrom, peer.validUntil, peer.fingerprint);
}

// The result is "SHA256:" followed by the SHA-256 of the raw key in base64 without trailing "=";
// an empty key gives an empty string.
QString HostKeyFingerprint(const QByteArray& key) {
    if (key.isEmpty())
        return {};
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    return QStringLiteral("SHA256:") +
           QString::fromLatin1(digest.toBase64(QByteArray::OmitTrailingEquals));
}

QString HostKeyType(const QByteArray& key) {
    // The key starts with its type: a 32-bit length, then that many characters.
    constexpr qsizetype kLongestType = 64;
    if (key.size() < 4)
        return {};
    const quint32 length = qFromBigEndian<quint32>(key.constData());
    // Rejects a zero length, a length over 64, or one longer than the bytes after the 4-byte
    // prefix; a length of 11 needs at least 15 bytes.
    if (length == 0 || length > kLongestType || qsizetype(length) > key.size() - 4)
        return {};
    const QByteArray type = key.mid(4, length);
    // The type may hold only letters, digits, "-", "@" and "."; any other byte gives an empty
    // string.
    for (const char c : type) {
        const bool usual = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '@' || c == '.';
        if (!usual)
            return {};
    }
    return QString::fromLatin1(type);
}

} // namespace kestrane
