#include "remote/RemoteSessionFactory.h"

#include "remote/UnavailableSession.h"
#include "remote/ftp/FtpTransport.h"

namespace kestrane {

std::unique_ptr<RemoteSession> MakeRemoteSession(const RemoteSettings& settings) {
    switch (settings.protocol) {
    case RemoteProtocol::Ftp:
    case RemoteProtocol::FtpExplicitTls:
    case RemoteProtocol::FtpImplicitTls:
        return std::make_unique<FtpTransport>(settings);
    case RemoteProtocol::Sftp:
        break;
    }
    return std::make_unique<UnavailableSession>(
        settings, QStringLiteral("Le protocole SFTP n'est pas encore disponible dans cette "
                                 "version de Kestrane : rien n'a été envoyé."));
}

} // namespace kestrane
