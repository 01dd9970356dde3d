#pragma once

#include "remote/PeerIdentity.h"

#include <QString>
#include <curl/curl.h>

namespace kestrane {

// Checks an SSH server's host key before the login: it must be the one the person trusts for
// this server (its fingerprint). Any other key, or any key when none is trusted yet, ends the
// connection before a name or a password leaves; the key seen is kept for the question.
class SshHostKeyCheck {
public:
    // `pinned`: the trusted key's fingerprint ("SHA256:…"), empty when none is trusted.
    explicit SshHostKeyCheck(QString pinned) : m_pinned(std::move(pinned)) {}
    void Install(CURL* easy);
    // The key of the last connection (on the session's thread, after the operation).
    PeerIdentity Seen() const { return m_seen; }

private:
    static int OnHostKey(void* self, int type, const char* key, size_t length);

    QString m_pinned;
    PeerIdentity m_seen;
};

} // namespace kestrane
