/*
 * Makes the session for the settings' protocol; the caller owns it.
 */
#include "remote/RemoteSessionFactory.h"

#include "remote/ftp/FtpTransport.h"
#include "remote/sftp/SftpTransport.h"

namespace kestrane {

std::unique_ptr<RemoteSession> MakeRemoteSession(const RemoteSettings& settings) {
    if (settings.protocol == RemoteProtocol::Sftp)
        return std::make_unique<SftpTransport>(settings);
    // Every protocol but SFTP falls here to FTP.
    return std::make_unique<FtpTransport>(settings);
}

} // namespace kestrane
