#include "remote/RemoteSessionFactory.h"

#include "remote/ftp/FtpTransport.h"

namespace kestrane {

std::unique_ptr<RemoteSession> MakeRemoteSession(const RemoteSettings& settings) {
    switch (settings.protocol) {
    case RemoteProtocol::Ftp:
        break;
    }
    return std::make_unique<FtpTransport>(settings);
}

} // namespace kestrane
