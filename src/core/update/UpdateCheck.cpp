/*
 * Checks a server for a different release on a worker thread and keeps what it finds in the
 * settings. UpdateCheckJob::Run fetches a text description with FetchUrl and rejects HTML and
 * anything ParseUpdateDescription refuses. When the published version differs from ours, it
 * fetches the rich-text history and replaces the local copy whole. FetchUrl runs one libcurl
 * transfer with a size cap and polls a cancel flag that the job's destructor raises before waiting
 * for the thread. StoreUpdateInfo and StoredUpdateInfo use the same five setting keys.
 */
#include "update/UpdateCheck.h"

#include "app/AppPaths.h"
#include "app/Version.h"
#include "remote/RemoteResult.h"
#include "settings/AtomicFile.h"
#include "settings/Settings.h"
#include "settings/StandardSection.h"
#include "text/LineReader.h"
#include "text/TextEncoding.h"

#include <QBuffer>
#include <QDir>
#include <QRegularExpression>
#include <QUrl>
#include <curl/curl.h>

namespace kestrane {

namespace {

const QString kSection = StandardSection();
// Six lines of at most kMaxUpdateLine characters, plus two bytes each.
constexpr qint64 kMaxDescriptionBytes = 6 * (kMaxUpdateLine + 2);
constexpr qint64 kMaxHistoryBytes = 2 * 1024 * 1024;
constexpr qsizetype kMaxVersionLength = 64;
constexpr long kConnectSeconds = 15;
constexpr long kWholeTransferSeconds = 60;

bool IsText(const QByteArray& bytes) {
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        // Control bytes other than CR, LF and tab reject the file, while bytes from 0x80 up pass
        // whatever their encoding.
        if (u < 0x20 && c != '\r' && c != '\n' && c != '\t')
            return false;
    }
    return true;
}

QString FetchErrorText(CURLcode code, long httpStatus) {
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("L'adresse du serveur de mise à jour n'est pas une adresse http ou "
                              "https valable.");
    case CURLE_HTTP_RETURNED_ERROR:
        return httpStatus == 404
                   ? QStringLiteral("Le fichier de mise à jour est absent du serveur (erreur 404).")
                   : QStringLiteral("Le serveur a répondu par l'erreur HTTP %1.").arg(httpStatus);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("La connexion sécurisée au serveur a échoué (certificat refusé).");
    case CURLE_WRITE_ERROR:
        return QStringLiteral("Le fichier reçu est trop grand.");
    default:
        return CurlFailure(code).message;
    }
}

// Digits and dots ("2.4.12"): a hotspot's "Veuillez vous identifier" is no version.
bool IsVersionLine(const QString& line) {
    static const QRegularExpression version(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    return line.size() <= kMaxVersionLength && version.match(line).hasMatch();
}

struct Download {
    QByteArray data;
    qint64 maxBytes = 0;
    bool tooLarge = false;
    const std::atomic_bool* cancelled = nullptr;
};

} // namespace

std::optional<UpdateInfo> ParseUpdateDescription(const QByteArray& bytes) {
    if (!IsText(bytes))
        return std::nullopt;
    QStringList lines;
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    LineReaderStats stats;
    ReadTextLines(
        device, kMaxUpdateLine,
        [&lines](const QString& line) {
            lines.append(line.trimmed());
            // The callback returns false once six lines are held, so no further lines are kept.
            return lines.size() < 6;
        },
        &stats);
    // A line longer than kMaxUpdateLine rejects the whole description rather than letting one line
    // be cut short.
    if (stats.skippedLong > 0)
        return std::nullopt;
    // lines[0] is not used. lines[1] must be a version, and lines[4] may be empty or an http(s)
    // address. Date, time and size are taken as they stand.
    if (lines.size() < 6 || !IsVersionLine(lines[1]) ||
        (!lines[4].isEmpty() && !IsWebAddress(lines[4])))
        return std::nullopt;
    return UpdateInfo{lines[1], lines[2], lines[3], lines[4], lines[5]};
}

QString OwnVersionText() {
    return QStringLiteral("%1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision);
}

bool IsUpdateAvailable(const QString& publishedVersion) {
    // Any textual difference counts, so an older published version, or "2.04.1" against our
    // "2.4.1", is also reported.
    return !publishedVersion.isEmpty() && publishedVersion != OwnVersionText();
}

UpdateInfo StoredUpdateInfo() {
    return {ReadSetting(kSection, QStringLiteral("LastMajVer")),
            ReadSetting(kSection, QStringLiteral("LastMajDate")),
            ReadSetting(kSection, QStringLiteral("LastMajTime")),
            ReadSetting(kSection, QStringLiteral("LastMajFTP")),
            ReadSetting(kSection, QStringLiteral("LastMajTaille"))};
}

bool IsWebAddress(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    // A host is required, so "http:foo" fails even though its scheme is accepted.
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

void StoreUpdateInfo(const UpdateInfo& info, const QDate& today, bool complete) {
    WriteSettings([&](SettingsBatch& batch) {
        batch.Write(kSection, QStringLiteral("LastMajDate"), info.date);
        batch.Write(kSection, QStringLiteral("LastMajTime"), info.time);
        batch.Write(kSection, QStringLiteral("LastMajVer"), info.version);
        batch.Write(kSection, QStringLiteral("LastMajFTP"), info.address);
        batch.Write(kSection, QStringLiteral("LastMajTaille"), info.size);
        // GetMajDate, the day of a completed check, is written only when `complete` is set, in the
        // same batch as the five description fields.
        if (complete) {
            batch.Write(kSection, QStringLiteral("GetMajDate"),
                        today.toString(QStringLiteral("dd/MM/yyyy")));
        }
    });
}

QString UpdateServerBase() {
    QString base = ReadSetting(kSection, QStringLiteral("UpdateServerBase")).trimmed();
    // Trailing slashes are removed so that appending "/UpDate/..." gives a single slash.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

bool StartupCheckDue(const QString& storedCheckDate, const QDate& today) {
    const QDate last = QDate::fromString(storedCheckDate.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!last.isValid())
        return true;
    // Due once 14 days have passed (checked on day D, due from D + 14 but not on D + 13), or when
    // the stored date is more than a day ahead of today. An unparsable date is due as well.
    return last.addDays(14) <= today || last > today.addDays(1);
}

QString UpdateHistoryPath() {
    return QDir(DataFolder()).filePath(QStringLiteral("Kestrane_Update.rtf"));
}

Fetched FetchUrl(const QString& url, qint64 maxBytes, const std::atomic_bool& cancelled) {
    Download download;
    download.maxBytes = maxBytes;
    download.cancelled = &cancelled;
    CURL* easy = curl_easy_init();
    const QByteArray address = url.toUtf8();
    curl_easy_setopt(easy, CURLOPT_URL, address.constData());
    // The first request and every redirect are limited to http and https, with at most five
    // redirects.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    // An HTTP status of 400 or more becomes CURLE_HTTP_RETURNED_ERROR, which FetchErrorText
    // reports with the status.
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, kWholeTransferSeconds);
    // A fresh copy, never one a proxy kept.
    curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &download);
    curl_easy_setopt(
        easy, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) {
            auto* into = static_cast<Download*>(user);
            const size_t length = size * count;
            // A chunk that would push the data past maxBytes is refused whole. Returning 0 makes
            // libcurl abort with CURLE_WRITE_ERROR, and tooLarge records the reason.
            if (into->data.size() + qint64(length) > into->maxBytes) {
                into->tooLarge = true;
                return size_t{0};
            }
            into->data.append(data, qsizetype(length));
            return length;
        });
    // Progress calls must be enabled for the cancel check to run; a nonzero return from it aborts
    // the transfer.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &download);
    curl_easy_setopt(
        easy, CURLOPT_XFERINFOFUNCTION,
        +[](void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
            return static_cast<Download*>(user)->cancelled->load() ? 1 : 0;
        });
    const CURLcode code = curl_easy_perform(easy);
    Fetched fetched;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    const char* type = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        fetched.type = QString::fromLatin1(type).section(QLatin1Char(';'), 0, 0).trimmed();
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    // Any HTTP status, even an error one, means the server answered; a failed connection leaves
    // status at 0.
    fetched.reached = status > 0;
    if (code != CURLE_OK) {
        fetched.error = download.tooLarge ? QStringLiteral("Le fichier reçu est trop grand.")
                                          : FetchErrorText(code, status);
        return fetched;
    }
    fetched.data = std::move(download.data);
    return fetched;
}

UpdateCheckJob::UpdateCheckJob(QString serverBase, QObject* parent)
    : QObject(parent), m_serverBase(std::move(serverBase)) {}

UpdateCheckJob::~UpdateCheckJob() {
    // Raising the flag first lets the progress callback end a running transfer, so wait() need not
    // last until the timeout.
    m_cancelled = true;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void UpdateCheckJob::Start() {
    m_thread = QThread::create([this] { Run(); });
    // The receiver is this object, so the thread's finished signal is delivered on this object's
    // thread.
    connect(m_thread, &QThread::finished, this, &UpdateCheckJob::finished);
    m_thread->start();
}

void UpdateCheckJob::Run() {
    const Fetched description = FetchUrl(m_serverBase + QStringLiteral("/UpDate/Kestrane.log"),
                                         kMaxDescriptionBytes, m_cancelled);
    m_reached = description.reached;
    // On a failed fetch m_info stays unset, while m_reached still tells whether the server
    // answered.
    if (!description.error.isEmpty()) {
        m_error = description.error;
        return;
    }
    // A web page in its place (a hotspot's log-in page, a host's "not found" page) is no
    // description.
    const std::optional<UpdateInfo> info =
        description.type.compare(QLatin1String("text/html"), Qt::CaseInsensitive) == 0
            ? std::nullopt
            : ParseUpdateDescription(description.data);
    if (!info) {
        m_error = QStringLiteral("Ce que le serveur a envoyé n'est pas une description de mise à "
                                 "jour.");
        return;
    }
    // The history is fetched only for a reported update, and its failure does not stop the check.
    // Because the conditions short-circuit, ReplaceFileWhole runs only after a successful fetch
    // whose data starts with "{\rtf".
    if (IsUpdateAvailable(info->version) && !m_cancelled) {
        const Fetched history =
            FetchUrl(m_serverBase + QStringLiteral("/UpDate/Kestrane_Update.rtf"), kMaxHistoryBytes,
                     m_cancelled);
        // The previous history stays unless the new one arrived whole, and is rich text.
        m_historyMissing = !history.error.isEmpty() ||
                           !history.data.trimmed().startsWith("{\\rtf") ||
                           !ReplaceFileWhole(UpdateHistoryPath(), history.data);
    }
    // A cancel at any point up to here takes precedence over a description that was already
    // parsed.
    if (m_cancelled) {
        m_error = QStringLiteral("Opération annulée.");
        return;
    }
    // Set last, so m_info holds a value only when the check ended without an error or a cancel.
    m_info = info;
}

} // namespace kestrane
