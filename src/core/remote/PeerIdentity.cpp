#include "remote/PeerIdentity.h"

namespace kestrane {

QString IdentityDetails(const PeerIdentity& peer) {
    return QStringLiteral("Sujet : %1\nÉmetteur : %2\nValable du %3 au %4\nEmpreinte SHA-256 :\n%5")
        .arg(peer.subject, peer.issuer, peer.validFrom, peer.validUntil, peer.fingerprint);
}

} // namespace kestrane
