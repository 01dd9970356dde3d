/*
 * Hooks into libcurl's OpenSSL context so that each TLS handshake's chain goes through OnChain.
 * OnChain either compares the leaf certificate's SHA-256 fingerprint with the pinned one or,
 * without a pin, runs OpenSSL's standard chain verification. Either way, the leaf's fingerprint,
 * names, validity dates and any problem are stored under m_lock, so Seen() reads a whole
 * PeerIdentity. Install must be called on each easy handle before its transfer.
 */
#include "remote/curl/TlsPeer.h"

#include <QDateTime>
#include <QTimeZone>
#include <ctime>
#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

namespace kestrane {

namespace {

QString NameText(const X509_NAME* name) {
    BIO* out = BIO_new(BIO_s_mem());
    // RFC 2253 order, with ESC_MSB removed so bytes above 0x7F stay raw and are decoded as UTF-8
    // below instead of appearing as escapes.
    X509_NAME_print_ex(out, name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    char* data = nullptr;
    // The memory BIO's data is not NUL-terminated, hence the explicit size; the BIO owns it until
    // BIO_free, so the QString copies it first.
    const long size = BIO_get_mem_data(out, &data);
    // A hostile certificate's names are bounded like any other text from a server.
    QString text = QString::fromUtf8(data, int(std::min<long>(size, 1024)));
    BIO_free(out);
    return text;
}

// "13/12/2026 10:00 UTC", as the person reads a date; OpenSSL's own form when it cannot be read.
QString TimeText(const ASN1_TIME* time) {
    struct tm parts = {};
    if (ASN1_TIME_to_tm(time, &parts) == 1) {
        // struct tm counts years from 1900 and months from 0: tm_year 126 with tm_mon 11 becomes
        // December 2026.
        const QDateTime when(QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday),
                             QTime(parts.tm_hour, parts.tm_min, parts.tm_sec), QTimeZone::utc());
        if (when.isValid())
            return when.toString(QStringLiteral("dd/MM/yyyy HH:mm")) + QStringLiteral(" UTC");
    }
    BIO* out = BIO_new(BIO_s_mem());
    ASN1_TIME_print(out, time);
    char* data = nullptr;
    const long size = BIO_get_mem_data(out, &data);
    QString text = QString::fromLatin1(data, int(std::min<long>(size, 64)));
    BIO_free(out);
    return text;
}

// Why OpenSSL refused a chain, in the words a person needs.
QString ProblemText(int error) {
    // Both self-signed codes share one text, as do both unknown-issuer codes; any other code shows
    // OpenSSL's own string inside the generic text.
    switch (error) {
    case X509_V_OK:
        return {};
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return QStringLiteral("le certificat est signé par le serveur lui-même");
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return QStringLiteral("le certificat a expiré");
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return QStringLiteral("le certificat n'est pas encore valable");
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        return QStringLiteral("l'autorité qui a signé le certificat est inconnue");
    case X509_V_ERR_HOSTNAME_MISMATCH:
        return QStringLiteral("le certificat est établi pour un autre nom");
    default:
        return QStringLiteral("le certificat n'a pas pu être vérifié (%1)")
            .arg(QString::fromLatin1(X509_verify_cert_error_string(error)));
    }
}

} // namespace

// Each byte becomes two upper-case hex digits joined by colons: bytes 0x0A, 0xFF give 0A:FF, and
// the 32 bytes of a SHA-256 digest give 95 characters.
QString ColonHex(const unsigned char* digest, int length) {
    QString text;
    for (int i = 0; i < length; ++i) {
        if (i > 0)
            text += QLatin1Char(':');
        text += QStringLiteral("%1").arg(digest[i], 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

void TlsPeerCheck::Install(CURL* easy) {
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // With a trusted fingerprint, the certificate itself is the identity: the name it was made
    // for does not matter. Otherwise the host name is checked as well.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, Pinned() ? 0L : 2L);
    if (Pinned()) {
        // The authorities play no part: loading their bundle for every data connection cost
        // some 20 ms a file.
        curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &TlsPeerCheck::OnContext);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, this);
}

PeerIdentity TlsPeerCheck::Seen() const {
    std::lock_guard<std::mutex> locker(m_lock);
    return m_seen;
}

CURLcode TlsPeerCheck::OnContext(CURL*, void* context, void* self) {
    // This replaces OpenSSL's whole chain verification for the context, so OnChain's return value
    // alone decides whether the chain is accepted.
    SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(context), &TlsPeerCheck::OnChain, self);
    return CURLE_OK;
}

int TlsPeerCheck::OnChain(X509_STORE_CTX* store, void* self) {
    auto* check = static_cast<TlsPeerCheck*>(self);
    X509* leaf = X509_STORE_CTX_get0_cert(store);
    // Returning 0 refuses the chain; in these early exits m_seen keeps the previous connection's
    // value.
    if (!leaf)
        return 0;
    PeerIdentity seen;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (X509_digest(leaf, EVP_sha256(), digest, &length) != 1)
        return 0;
    seen.fingerprint = ColonHex(digest, int(length));
    seen.subject = NameText(X509_get_subject_name(leaf));
    seen.issuer = NameText(X509_get_issuer_name(leaf));
    seen.validFrom = TimeText(X509_get0_notBefore(leaf));
    seen.validUntil = TimeText(X509_get0_notAfter(leaf));
    int accepted = 0;
    if (check->Pinned()) {
        // Compared without case, so a pin written in lower-case hex still matches ColonHex's
        // upper-case output.
        accepted = seen.fingerprint.compare(check->m_pinned, Qt::CaseInsensitive) == 0 ? 1 : 0;
        if (!accepted) {
            seen.changed = true;
            seen.problem = QStringLiteral("le certificat n'est plus celui auquel vous avez fait "
                                          "confiance : la connexion est peut-être interceptée");
        }
    } else {
        // Without a pin, OpenSSL's standard chain verification decides, and its error code picks
        // the problem text.
        accepted = X509_verify_cert(store) == 1 ? 1 : 0;
        if (!accepted)
            seen.problem = ProblemText(X509_STORE_CTX_get_error(store));
    }
    {
        // Assigned under the lock in one step, so Seen() never copies a half-updated identity.
        std::lock_guard<std::mutex> locker(check->m_lock);
        check->m_seen = seen;
    }
    return accepted;
}

} // namespace kestrane
