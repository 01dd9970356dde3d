#pragma once

#include "remote/PeerIdentity.h"

#include <QString>
#include <curl/curl.h>
#include <mutex>

struct x509_store_ctx_st; // OpenSSL's X509_STORE_CTX, kept out of this header

namespace kestrane {

// Checks a TLS server's certificate before anything else is said on the connection: against
// the system's authorities and the host name, or, when the person trusts a certificate for this
// server, against its fingerprint alone. Whatever the outcome, the certificate seen is kept for
// the question.
class TlsPeerCheck {
public:
    // `pinned`: the fingerprint trusted for this server, empty when the system decides.
    explicit TlsPeerCheck(QString pinned) : m_pinned(std::move(pinned)) {}
    // Sets the handle's options: verification on, and the check above.
    void Install(CURL* easy);
    PeerIdentity Seen() const;
    bool Pinned() const { return !m_pinned.isEmpty(); }

private:
    static CURLcode OnContext(CURL* easy, void* context, void* self);
    static int OnChain(::x509_store_ctx_st* store, void* self);

    QString m_pinned;
    mutable std::mutex m_lock;
    PeerIdentity m_seen;
};

// "AA:BB:…" in upper case, for a SHA-256 digest.
QString ColonHex(const unsigned char* digest, int length);

} // namespace kestrane
