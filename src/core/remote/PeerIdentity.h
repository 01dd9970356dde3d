#pragma once

#include <QByteArray>
#include <QString>

namespace kestrane {

// Who a secure server said it was: its TLS certificate or its SSH host key, as the person is
// asked to trust it. Empty when no secure server answered.
struct PeerIdentity {
    QString subject; // certificate: its subject; host key: its type ("ssh-ed25519")
    QString issuer;
    QString validFrom; // "13/12/2026 10:00 UTC"
    QString validUntil;
    QString fingerprint;  // SHA-256: "AA:BB:…" for a certificate, "SHA256:…" for a host key
    QString publicKey;    // host key: "ssh-ed25519 AAAA…", as a known_hosts file holds it
    QString problem;      // why it was refused (French); empty when it was not
    bool changed = false; // it is not the one the person trusted for this server

    bool IsEmpty() const { return fingerprint.isEmpty(); }
    bool IsHostKey() const { return fingerprint.startsWith(QLatin1String("SHA256:")); }
};

// Its subject, issuer, dates and fingerprint (a host key: its type and fingerprint), one per
// line, as the person reads them.
QString IdentityDetails(const PeerIdentity& peer);

// An SSH public key as the wire and known_hosts files carry it (the base64 part): its
// fingerprint as OpenSSH prints it ("SHA256:" and unpadded base64), and its type, read from the
// key itself; empty when the key is not one.
QString HostKeyFingerprint(const QByteArray& key);
QString HostKeyType(const QByteArray& key);

} // namespace kestrane
