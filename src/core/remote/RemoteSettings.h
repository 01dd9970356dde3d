#pragma once

#include "remote/ListingParser.h"
#include "remote/RemoteProtocol.h"

#include <QString>

namespace kestrane {

// What a session is made from: the server, the account, and how to talk to it.
struct RemoteSettings {
    RemoteProtocol protocol = RemoteProtocol::Ftp;
    QString host;
    int port = 0; // 0: the protocol's usual one
    QString user;
    QString password;
    bool passive = true;
    // A private key to log in with (SFTP), and its passphrase; empty when none.
    QString keyFile;
    QString keyPassphrase;
    // The certificate or host key the user trusts for this server (its fingerprint), checked
    // before anything secret is sent; empty when the system's own checks decide.
    QString pinnedFingerprint;
    int connectTimeoutSeconds = 30; // connecting, greeting and login
    int stallTimeoutSeconds = 30;   // a reply or transfer that makes no progress
    // What is read of one folder's listing at most; beyond, the listing fails.
    ListingReader::Limits listingLimits;
};

// Whether two settings reach the same session (protocol, server, port, account, secrets,
// mode, trust, time limits).
bool SameAccount(const RemoteSettings& a, const RemoteSettings& b);

} // namespace kestrane
