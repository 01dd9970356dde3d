/*
 * Chooses how to ask an FTP server for a file's checksum from its FEAT lines, and reads the digest
 * back out of the server's reply. ChecksumOffered walks the known algorithms strongest first. For
 * each one it prefers the HASH command over the older X-command, and it stops at the first
 * algorithm offered. The algorithm it returns is what DigestInReply then expects: one word holding
 * exactly twice that algorithm's byte length in hex digits.
 */
#include "remote/ServerChecksum.h"

namespace kestrane {

namespace {

// One algorithm as both command families name it.
struct Known {
    const char* hashName; // in HASH's list
    const char* command;  // the older command
    QCryptographicHash::Algorithm algorithm;
};

// Strongest first.
constexpr Known kKnown[] = {{"SHA-256", "XSHA256", QCryptographicHash::Sha256},
                            {"SHA-1", "XSHA1", QCryptographicHash::Sha1},
                            {"MD5", "XMD5", QCryptographicHash::Md5}};

} // namespace

ServerChecksum ChecksumOffered(const QStringList& featureLines) {
    QStringList hashNames; // as HASH lists them, the current one marked with "*"
    QStringList commands;
    for (const QString& line : featureLines) {
        const QString feature = line.trimmed();
        // A later HASH line replaces an earlier one's names. Every other line is upper-cased, so a
        // server's "xmd5" still matches "XMD5".
        if (feature.startsWith(QLatin1String("HASH "), Qt::CaseInsensitive))
            hashNames = feature.mid(5).trimmed().split(QLatin1Char(';'), Qt::SkipEmptyParts);
        else
            commands.append(feature.toUpper());
    }
    ServerChecksum best;
    for (const Known& known : kKnown) {
        const QString name = QLatin1String(known.hashName);
        for (const QString& offered : std::as_const(hashNames)) {
            // Example: "HASH SHA-256;SHA-1*;MD5" gives ["SHA-256", "SHA-1*", "MD5"]. SHA-256
            // matches without the star, so select becomes "OPTS HASH SHA-256". A starred match
            // needs no OPTS.
            if (offered.compare(name, Qt::CaseInsensitive) == 0 ||
                offered.compare(name + QLatin1Char('*'), Qt::CaseInsensitive) == 0) {
                best.command = QStringLiteral("HASH");
                best.select = offered.endsWith(QLatin1Char('*'))
                                  ? QString()
                                  : QStringLiteral("OPTS HASH ") + name;
                best.algorithm = known.algorithm;
                return best;
            }
        }
        // Checked only after HASH lacks this algorithm. So with "HASH MD5" and "XSHA256" offered,
        // XSHA256 wins because SHA-256 comes first.
        if (commands.contains(QLatin1String(known.command))) {
            best.command = QLatin1String(known.command);
            best.algorithm = known.algorithm;
            return best;
        }
    }
    // Nothing matched: command stays empty, so Offered() is false.
    return best;
}

QByteArray DigestInReply(const QString& reply, QCryptographicHash::Algorithm algorithm) {
    // SHA-256 has 32 bytes, so 64 hex digits.
    const int length = QCryptographicHash::hashLength(algorithm) * 2;
    const QStringList words = reply.simplified().split(QLatin1Char(' '));
    for (qsizetype i = 1; i < words.size(); ++i) { // the first is the reply's code
        const QString& word = words[i];
        if (word.size() != length)
            continue;
        const QByteArray digest = QByteArray::fromHex(word.toLatin1());
        // fromHex skips invalid characters. The round trip rejects a 64-character word that has
        // non-hex characters in it, and it compares in lower case because toHex writes lower case.
        if (digest.size() * 2 == length && digest.toHex() == word.toLower().toLatin1())
            return digest;
    }
    return {};
}

} // namespace kestrane
