#pragma once

#include <QString>

namespace kestrane {

// Who a secure server said it was: its TLS certificate (or, later, its SSH host key), as the
// person is asked to trust it. Empty when no secure server answered.
struct PeerIdentity {
    QString subject; // certificate: its subject; host key: its type
    QString issuer;
    QString validFrom; // "Dec 13 10:00:00 2026 GMT"
    QString validUntil;
    QString fingerprint;  // SHA-256: "AA:BB:…" for a certificate, "SHA256:…" for a host key
    QString problem;      // why it was refused (French); empty when it was not
    bool changed = false; // it is not the one the person trusted for this server

    bool IsEmpty() const { return fingerprint.isEmpty(); }
};

// Its subject, issuer, dates and fingerprint, one per line, as the person reads them.
QString IdentityDetails(const PeerIdentity& peer);

} // namespace kestrane
