/*
 * Installs a libcurl SSH host-key callback that accepts a server only when its key's fingerprint
 * equals the pinned one, and stores what it saw in m_seen for Seen() to report after the
 * operation. An unreadable key, an unpinned server and a different key each return a mismatch with
 * its own problem text. `changed` is set only when a pin existed.
 */
#include "remote/curl/SshHostKey.h"

namespace kestrane {

void SshHostKeyCheck::Install(CURL* easy) {
    curl_easy_setopt(easy, CURLOPT_SSH_HOSTKEYFUNCTION, &SshHostKeyCheck::OnHostKey);
    curl_easy_setopt(easy, CURLOPT_SSH_HOSTKEYDATA, this);
}

int SshHostKeyCheck::OnHostKey(void* self, int, const char* key, size_t length) {
    auto* check = static_cast<SshHostKeyCheck*>(self);
    const QByteArray blob(key, qsizetype(length));
    PeerIdentity seen;
    seen.fingerprint = HostKeyFingerprint(blob);
    seen.subject = HostKeyType(blob);
    if (seen.subject.isEmpty()) {
        seen.subject = QStringLiteral("inconnu");
        seen.problem = QStringLiteral("le serveur a présenté une clé illisible");
        check->m_seen = seen;
        return CURLKHMATCH_MISMATCH;
    }
    seen.publicKey = seen.subject + QLatin1Char(' ') + QString::fromLatin1(blob.toBase64());
    // An empty pin never matches, so a first connection to a server always fails, with the key
    // kept for the question.
    const bool trusted = !check->m_pinned.isEmpty() && seen.fingerprint == check->m_pinned;
    if (!trusted) {
        seen.changed = !check->m_pinned.isEmpty();
        seen.problem = seen.changed
                           ? QStringLiteral("la clé d'hôte n'est plus celle à laquelle vous avez "
                                            "fait confiance")
                           : QStringLiteral("la clé d'hôte de ce serveur n'est pas encore connue");
    }
    check->m_seen = seen;
    return trusted ? CURLKHMATCH_OK : CURLKHMATCH_MISMATCH;
}

} // namespace kestrane
