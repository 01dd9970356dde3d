#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <QStringList>

namespace kestrane {

// How an FTP server tells a file's checksum, as its FEAT reply offers it: the draft's HASH
// (SHA-256 chosen with OPTS HASH where it is not the current one), or the older XSHA256, XSHA1
// and XMD5 commands.
struct ServerChecksum {
    QString select;  // "OPTS HASH SHA-256" when needed, or empty
    QString command; // "HASH", "XSHA256", ... ; empty: none offered
    QCryptographicHash::Algorithm algorithm = QCryptographicHash::Sha256;

    bool Offered() const { return !command.isEmpty(); }
};

// The best checksum among the lines of a FEAT reply (" HASH SHA-256;SHA-1*;MD5", " XMD5").
ServerChecksum ChecksumOffered(const QStringList& featureLines);

// The digest a checksum reply carries ("213 SHA-256 0-49 9f86… name", "250 9F86…"): the one
// word of hexadecimal digits of the algorithm's length; empty when there is none.
QByteArray DigestInReply(const QString& reply, QCryptographicHash::Algorithm algorithm);

} // namespace kestrane
