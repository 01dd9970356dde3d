/*
 * Maps each RemoteProtocol to its stored key, usual port, caption and security traits, and reads a
 * stored key back. The fallback return after each switch covers a value outside the enum.
 */
#include "remote/RemoteProtocol.h"

namespace kestrane {

QString ProtocolKey(RemoteProtocol protocol) {
    switch (protocol) {
    case RemoteProtocol::Ftp:
        return QStringLiteral("FTP");
    case RemoteProtocol::FtpExplicitTls:
        return QStringLiteral("FTPES");
    case RemoteProtocol::FtpImplicitTls:
        return QStringLiteral("FTPS");
    case RemoteProtocol::Sftp:
        return QStringLiteral("SFTP");
    }
    return QStringLiteral("FTP");
}

RemoteProtocol ProtocolOfKey(const QString& stored) {
    // Trimmed and uppercased, so " sftp" and "SFTP" read alike.
    const QString key = stored.trimmed().toUpper();
    if (key.isEmpty() || key == QLatin1String("FTP"))
        return RemoteProtocol::Ftp;
    if (key == QLatin1String("FTPS"))
        return RemoteProtocol::FtpImplicitTls;
    if (key == QLatin1String("SFTP"))
        return RemoteProtocol::Sftp;
    // Every other non-empty key lands here, "FTPES" itself as well as a typo such as "FPT", so an
    // unknown key still asks for TLS.
    return RemoteProtocol::FtpExplicitTls;
}

int UsualPort(RemoteProtocol protocol) {
    switch (protocol) {
    case RemoteProtocol::Ftp:
    case RemoteProtocol::FtpExplicitTls:
        return 21;
    case RemoteProtocol::FtpImplicitTls:
        return 990;
    case RemoteProtocol::Sftp:
        return 22;
    }
    return 21;
}

QString ProtocolCaption(RemoteProtocol protocol) {
    switch (protocol) {
    case RemoteProtocol::Ftp:
        return QStringLiteral("FTP");
    case RemoteProtocol::FtpExplicitTls:
        return QStringLiteral("FTP avec TLS explicite (FTPS)");
    case RemoteProtocol::FtpImplicitTls:
        return QStringLiteral("FTP avec TLS implicite (FTPS)");
    case RemoteProtocol::Sftp:
        return QStringLiteral("SFTP (SSH)");
    }
    return QStringLiteral("FTP");
}

// SFTP counts as encrypted here, whereas UsesTls leaves it out because it checks no TLS
// certificate.
bool IsEncrypted(RemoteProtocol protocol) {
    return protocol != RemoteProtocol::Ftp;
}

bool UsesTls(RemoteProtocol protocol) {
    return protocol == RemoteProtocol::FtpExplicitTls || protocol == RemoteProtocol::FtpImplicitTls;
}

} // namespace kestrane
