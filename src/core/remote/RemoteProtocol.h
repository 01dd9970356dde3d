#pragma once

#include <QString>

namespace kestrane {

// The protocols a profile may use. Plain FTP sends the password and the files in clear; the
// others never fall back to it.
enum class RemoteProtocol {
    Ftp,            // "FTP"
    FtpExplicitTls, // "FTPES": FTP, then AUTH TLS before the login
    FtpImplicitTls, // "FTPS": TLS from the first byte, usually on port 990
    Sftp,           // "SFTP": SSH's file transfer
};

// The value stored in a profile ("Protocole=").
QString ProtocolKey(RemoteProtocol protocol);
// The protocol of a stored value: none is plain FTP (what every profile meant before); a value
// that is not one of the four is taken as FTP over explicit TLS, so that a typo never sends a
// password in clear.
RemoteProtocol ProtocolOfKey(const QString& stored);
// The port the protocol uses when the profile gives none.
int UsualPort(RemoteProtocol protocol);
// As the profile editor lists it.
QString ProtocolCaption(RemoteProtocol protocol);
// Whether what is said with the server is encrypted.
bool IsEncrypted(RemoteProtocol protocol);
// FTP over TLS, explicit or implicit: a certificate to check.
bool UsesTls(RemoteProtocol protocol);

} // namespace kestrane
