/*
 * Sends one HEAD request per published file through a single curl handle, reset between files. A
 * cancel stops the loop between files and aborts a request in progress through the progress
 * callback. Each failed connection, non-200 status or size mismatch becomes an AddressProblem with
 * a French reason. AddressProblemsText turns those problems into the message shown to the user.
 */
#include "send/AddressCheck.h"

#include "text/Formatting.h"

#include <curl/curl.h>
#include <memory>

namespace kestrane {

namespace {

// The connection must open within 10 s, and the whole request, redirects included, must end within
// 20 s.
constexpr long kConnectSeconds = 10;
constexpr long kWholeSeconds = 20;
constexpr long kMostRedirects = 5;

// Lets unique_ptr clean up the handle on every return from CheckPublishedFiles.
struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

// Returns an empty `why` when the address answered as expected, which the caller treats as no
// problem.
AddressProblem Check(CURL* easy, const PublishedFile& file, const CancelToken& cancel) {
    // Clears the previous file's options while the handle keeps its open connections, so checks on
    // one host can reuse them.
    curl_easy_reset(easy);
    const QByteArray url = file.address.toUtf8();
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    // NOBODY makes the request a HEAD, so no file body is downloaded.
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    // Stops curl from using signals for its timeouts, which matters on a worker thread.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // An address is the site's: only the web's own schemes, here and after a redirect.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMostRedirects);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, kWholeSeconds);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Kestrane");
    // The transfer-info callback only runs with progress switched on. Its non-zero return aborts
    // the transfer, and the abort then comes back as a "ne répond pas" problem.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &cancel);
    // The unary plus turns the captureless lambda into the plain function pointer that curl's
    // variadic setopt needs.
    curl_easy_setopt(
        easy, CURLOPT_XFERINFOFUNCTION,
        +[](void* token, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
            return static_cast<const CancelToken*>(token)->IsCancelled() ? 1 : 0;
        });
    // Zeroed, so an empty buffer after a failure falls back to curl_easy_strerror's text.
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
    const CURLcode code = curl_easy_perform(easy);
    if (code != CURLE_OK)
        return {file.address,
                QStringLiteral("ne répond pas (%1)")
                    .arg(QString::fromUtf8(error[0] ? error : curl_easy_strerror(code)))};
    long status = 0;
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // The status is that of the final response after redirects, for example 404 gives "répond
    // 404".
    if (status != 200)
        return {file.address, QStringLiteral("répond %1").arg(status)};
    // Sizes are compared only when both are known: -1 means the server sent no length, or the
    // file's size was not set. For example 12 against 20 bytes reports "taille de 12 octets au
    // lieu de 20".
    if (length >= 0 && file.size >= 0 && length != file.size)
        return {file.address, QStringLiteral("taille de %1 au lieu de %2")
                                  .arg(FormatSize(qint64(length)), FormatSize(file.size))};
    return {};
}

} // namespace

QList<AddressProblem> CheckPublishedFiles(const QList<PublishedFile>& files,
                                          const CancelToken& cancel) {
    QList<AddressProblem> problems;
    const std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    for (const PublishedFile& file : files) {
        // A cancel is checked before each file, so no new request starts after it.
        if (cancel.IsCancelled())
            break;
        if (AddressProblem problem = Check(easy.get(), file, cancel); !problem.why.isEmpty())
            problems.append(problem);
    }
    return problems;
}

QString AddressProblemsText(const QList<AddressProblem>& problems) {
    // At most 10 lines are listed. For example 13 problems show 10 lines and then "et 3 autres."
    constexpr qsizetype kShown = 10;
    QString text = problems.size() == 1
                       ? QStringLiteral("Une adresse publique ne répond pas comme prévu :")
                       : QStringLiteral("%1 adresses publiques ne répondent pas comme prévu :")
                             .arg(problems.size());
    for (qsizetype i = 0; i < std::min(problems.size(), kShown); ++i)
        text += QStringLiteral("\n%1 : %2").arg(problems[i].address, problems[i].why);
    if (problems.size() > kShown)
        text += QStringLiteral("\net %1 autres.").arg(problems.size() - kShown);
    return text + QStringLiteral("\n\nL'adresse publique ou le sous-domaine du profil est "
                                 "peut-être faux.");
}

} // namespace kestrane
