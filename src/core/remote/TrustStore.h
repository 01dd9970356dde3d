#pragma once

#include "remote/PeerIdentity.h"
#include "remote/RemoteSettings.h"

#include <QString>

// The certificates the person chose to trust for a server that the system's authorities do not
// vouch for (self-signed, another name): by server and port, for good in
// "Kestrane-certificats.txt" in the data folder (one line "host:port AA:BB:…", the owner's
// alone), or for this run of the program only. SSH host keys likewise, kept for good in
// "Kestrane-known_hosts", a file in OpenSSH's known_hosts form.
namespace kestrane {

// The fingerprint trusted for `host` and `port` (the port the connection uses, never 0), this
// run's choice first; empty when none.
QString TrustedFingerprint(const QString& host, int port);
// Remembers it for good, replacing what was trusted for that server. False with `error` (French)
// when the file cannot be written, or exists and cannot be read (it is then left as it is).
bool TrustForGood(const QString& host, int port, const QString& fingerprint,
                  QString* error = nullptr);
// Until the program ends (a certificate's or a host key's fingerprint).
void TrustForThisRun(const QString& host, int port, const QString& fingerprint);
QString TrustFilePath();

// The SSH host key trusted for `host` and `port` (its fingerprint, "SHA256:…"), this run's
// choice first; empty when none.
QString TrustedHostKey(const QString& host, int port);
// Remembers the key `peer` showed for good, in place of what was trusted for that server.
bool TrustHostKeyForGood(const QString& host, int port, const PeerIdentity& peer,
                         QString* error = nullptr);
QString KnownHostsPath();
// The port a connection with `settings` reaches: the protocol's usual one for 0.
int PortOf(const RemoteSettings& settings);
// Pins what the person trusts for that server into `settings` (secure protocols only).
void ApplyTrust(RemoteSettings& settings);
// For tests: forgets this run's choices.
void ForgetThisRunsTrust();

} // namespace kestrane
