#include "update/UpdateCheck.h"

#include "app/AppPaths.h"
#include "app/Version.h"
#include "settings/Settings.h"
#include "text/LineReader.h"
#include "text/TextEncoding.h"

#include <QDir>
#include <QSaveFile>
#include <curl/curl.h>

namespace kestrane {

namespace {

const QString kSection = QStringLiteral("Profil standard");
constexpr qint64 kMaxDescriptionBytes = 6 * (kMaxUpdateLine + 2);
constexpr qint64 kMaxHistoryBytes = 8 * 1024 * 1024;
constexpr long kConnectSeconds = 15;
constexpr long kWholeTransferSeconds = 60;

bool IsText(const QByteArray& bytes) {
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\r' && c != '\n' && c != '\t')
            return false;
    }
    return true;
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
    qsizetype start = 0;
    while (lines.size() < 6 && start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArray line = bytes.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() > kMaxUpdateLine)
            return std::nullopt;
        lines.append(DecodeFileText(line).trimmed());
        start = end + 1;
    }
    if (lines.size() < 6)
        return std::nullopt;
    return UpdateInfo{lines[1], lines[2], lines[3], lines[4], lines[5]};
}

QString OwnVersionText() {
    return QStringLiteral("%1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision);
}

bool IsUpdateAvailable(const QString& publishedVersion) {
    return !publishedVersion.isEmpty() && publishedVersion != OwnVersionText();
}

UpdateInfo StoredUpdateInfo() {
    return {ReadSetting(kSection, QStringLiteral("LastMajVer")),
            ReadSetting(kSection, QStringLiteral("LastMajDate")),
            ReadSetting(kSection, QStringLiteral("LastMajTime")),
            ReadSetting(kSection, QStringLiteral("LastMajFTP")),
            ReadSetting(kSection, QStringLiteral("LastMajTaille"))};
}

void StoreUpdateInfo(const UpdateInfo& info, const QDate& today) {
    WriteSettings([&](SettingsBatch& batch) {
        batch.Write(kSection, QStringLiteral("LastMajDate"), info.date);
        batch.Write(kSection, QStringLiteral("LastMajTime"), info.time);
        batch.Write(kSection, QStringLiteral("LastMajVer"), info.version);
        batch.Write(kSection, QStringLiteral("LastMajFTP"), info.address);
        batch.Write(kSection, QStringLiteral("LastMajTaille"), info.size);
        batch.Write(kSection, QStringLiteral("GetMajDate"),
                    today.toString(QStringLiteral("dd/MM/yyyy")));
    });
}

QString UpdateServerBase() {
    QString base = ReadSetting(kSection, QStringLiteral("UpdateServerBase")).trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

bool StartupCheckDue(const QString& storedCheckDate, const QDate& today) {
    const QDate last = QDate::fromString(storedCheckDate.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!last.isValid())
        return true;
    return last.addDays(14) <= today || last > today.addDays(1);
}

QString UpdateHistoryPath() {
    return QDir(DataFolder()).filePath(QStringLiteral("Kestrane_Update.rtf"));
}

QByteArray FetchUrl(const QString& url, qint64 maxBytes, const std::atomic_bool& cancelled,
                    QString* error) {
    Download download;
    download.maxBytes = maxBytes;
    download.cancelled = &cancelled;
    CURL* easy = curl_easy_init();
    const QByteArray address = url.toUtf8();
    curl_easy_setopt(easy, CURLOPT_URL, address.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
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
            if (into->data.size() + qint64(length) > into->maxBytes) {
                into->tooLarge = true;
                return size_t{0};
            }
            into->data.append(data, qsizetype(length));
            return length;
        });
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &download);
    curl_easy_setopt(
        easy, CURLOPT_XFERINFOFUNCTION,
        +[](void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
            return static_cast<Download*>(user)->cancelled->load() ? 1 : 0;
        });
    const CURLcode code = curl_easy_perform(easy);
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    if (code != CURLE_OK) {
        if (error) {
            *error = download.tooLarge ? QStringLiteral("Le fichier reçu est trop grand.")
                                       : QString::fromUtf8(curl_easy_strerror(code));
        }
        return {};
    }
    if (error)
        error->clear();
    return download.data;
}

UpdateCheckJob::UpdateCheckJob(QString serverBase, QObject* parent)
    : QObject(parent), m_serverBase(std::move(serverBase)) {}

UpdateCheckJob::~UpdateCheckJob() {
    m_cancelled = true;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void UpdateCheckJob::Start() {
    m_thread = QThread::create([this] { Run(); });
    connect(m_thread, &QThread::finished, this, &UpdateCheckJob::finished);
    m_thread->start();
}

void UpdateCheckJob::Run() {
    QString error;
    const QByteArray description = FetchUrl(m_serverBase + QStringLiteral("/UpDate/Kestrane.log"),
                                            kMaxDescriptionBytes, m_cancelled, &error);
    if (!error.isEmpty()) {
        m_error = error;
        return;
    }
    const std::optional<UpdateInfo> info = ParseUpdateDescription(description);
    if (!info) {
        m_error = QStringLiteral("Le fichier de description de la mise à jour est illisible.");
        return;
    }
    if (IsUpdateAvailable(info->version) && !m_cancelled) {
        const QByteArray history =
            FetchUrl(m_serverBase + QStringLiteral("/UpDate/Kestrane_Update.rtf"), kMaxHistoryBytes,
                     m_cancelled, &error);
        // The previous history stays unless the new one arrived whole.
        QSaveFile file(UpdateHistoryPath());
        if (error.isEmpty() && file.open(QIODevice::WriteOnly) &&
            file.write(history) == history.size())
            file.commit();
    }
    if (m_cancelled) {
        m_error = QStringLiteral("Opération annulée.");
        return;
    }
    m_info = info;
}

} // namespace kestrane
