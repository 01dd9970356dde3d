#include "remote/curl/CurlDriver.h"

#include "app/LogCategories.h"
#include "remote/curl/VectorRegisters.h"

#include <QLoggingCategory>
#include <limits>
#include <memory>
#include <unistd.h>

namespace kestrane {

namespace {

constexpr long kUploadBuffer = 2 * 1024 * 1024; // libcurl's largest; much faster than 64 KiB
constexpr long kDownloadBuffer = 1024 * 1024; // fewer wake-ups per MiB: faster than 128 or 512 KiB
constexpr int kProgressEveryMs = 100;
constexpr int kRateWindowMs = 500;
// A listing slower than this for the whole stall time is stalled: a server trickling a few
// bytes a second must not hold a listing open forever.
constexpr long kListingLowSpeed = 1024;
// How long a paused send waits before looking again at what the server acknowledged.
constexpr int kPausedWaitMs = 10;

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

size_t HeaderCallback(char* data, size_t size, size_t count, void* driver) {
    const size_t length = size * count;
    QByteArray line(data, static_cast<qsizetype>(length));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    static_cast<CurlDriver*>(driver)->OnHeaderLine(QString::fromUtf8(line));
    return length;
}

int ProgressCallback(void* driver, curl_off_t downloadTotal, curl_off_t downloaded,
                     curl_off_t uploadTotal, curl_off_t uploaded) {
    auto* self = static_cast<CurlDriver*>(driver);
    if (uploadTotal > 0 || uploaded > 0) {
        // The library waits for a send's final reply inside its own loop, calling this once a
        // second: the watch on the server's progress is kept here too.
        const int stop = self->OnProgress(uploadTotal, self->ConfirmedUpload(uploaded));
        return stop != 0 || self->SendStalled() ? 1 : 0;
    }
    return self->OnProgress(downloadTotal, downloaded);
}

int DebugCallback(CURL*, curl_infotype type, char* data, size_t size, void* driver) {
    static_cast<CurlDriver*>(driver)->OnDebug(type, data, size);
    return 0;
}

} // namespace

CurlDriver::CurlDriver(RemoteSession& session, const RemoteSettings& settings,
                       Transcript& transcript)
    : m_session(session), m_settings(settings), m_transcript(transcript),
      m_user(settings.user.toUtf8()), m_password(settings.password.toUtf8()),
      m_easy(curl_easy_init()), m_multi(curl_multi_init()) {
    curl_multi_setopt(m_multi, CURLMOPT_MAXCONNECTS, 1L);
    if (UsesTls(settings.protocol))
        m_tls = std::make_unique<TlsPeerCheck>(settings.pinnedFingerprint);
}

PeerIdentity CurlDriver::PeerSeen(int code) const {
    if (!m_tls)
        return {};
    PeerIdentity seen = m_tls->Seen();
    // The chain was good but libcurl refused the name.
    if (code == CURLE_PEER_FAILED_VERIFICATION && seen.problem.isEmpty() && !seen.IsEmpty())
        seen.problem = QStringLiteral("le certificat est établi pour un autre nom");
    return seen;
}

CurlDriver::~CurlDriver() {
    curl_easy_cleanup(m_easy);
    std::lock_guard<std::mutex> locker(m_multiLock);
    curl_multi_cleanup(m_multi);
}

void CurlDriver::Wake() {
    std::lock_guard<std::mutex> locker(m_multiLock);
    curl_multi_wakeup(m_multi);
}

void CurlDriver::DropConnection() {
    // Dropping the multi handle's connection cache closes the connection.
    std::lock_guard<std::mutex> locker(m_multiLock);
    curl_multi_cleanup(m_multi);
    m_multi = curl_multi_init();
    curl_multi_setopt(m_multi, CURLMOPT_MAXCONNECTS, 1L);
}

void CurlDriver::Prepare(const Request& request) {
    curl_easy_reset(m_easy);
    curl_easy_setopt(m_easy, CURLOPT_URL, request.url.constData());
    curl_easy_setopt(m_easy, CURLOPT_USERNAME, m_user.constData());
    curl_easy_setopt(m_easy, CURLOPT_PASSWORD, m_password.constData());
    curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
    m_errorText[0] = '\0';
    curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_errorText);
    m_recentNotes.clear();
    if (UsesTls(m_settings.protocol)) {
        // TLS on the commands and the data, or nothing: never a fall-back to clear text. The
        // certificate is checked before the login; data connections reuse the TLS session, as
        // vsftpd requires.
        curl_easy_setopt(m_easy, CURLOPT_USE_SSL, long{CURLUSESSL_ALL});
        m_tls->Install(m_easy);
        curl_easy_setopt(m_easy, CURLOPT_SSL_SESSIONID_CACHE, 1L);
        // TLS 1.2: libcurl 7.88 does not resume a TLS 1.3 session on the data connections, and
        // servers that require resumption (vsftpd's default) then refuse every transfer ("522
        // session reuse required"), curl's own command line included.
        curl_easy_setopt(m_easy, CURLOPT_SSLVERSION,
                         long{CURL_SSLVERSION_TLSv1_2} | long{CURL_SSLVERSION_MAX_TLSv1_2});
        curl_easy_setopt(m_easy, CURLOPT_FTPSSLAUTH, long{CURLFTPAUTH_TLS});
    }
    curl_easy_setopt(m_easy, CURLOPT_CONNECTTIMEOUT, long{m_settings.connectTimeoutSeconds});
    curl_easy_setopt(m_easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, long{m_settings.stallTimeoutSeconds});
    // A data connection that stalls is caught by the speed limit, not by the reply timeout.
    curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_LIMIT, request.listing ? kListingLowSpeed : 1L);
    curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_TIME, long{m_settings.stallTimeoutSeconds});
    if (m_session.Shielded() && !m_session.ShieldDeadline().isForever()) {
        const long remaining =
            std::max<long>(1, static_cast<long>(m_session.ShieldDeadline().remainingTime()));
        curl_easy_setopt(m_easy, CURLOPT_CONNECTTIMEOUT_MS, remaining);
        curl_easy_setopt(m_easy, CURLOPT_TIMEOUT_MS, remaining);
    }
    curl_easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, HeaderCallback);
    curl_easy_setopt(m_easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_easy, CURLOPT_XFERINFOFUNCTION, ProgressCallback);
    curl_easy_setopt(m_easy, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(m_easy, CURLOPT_BUFFERSIZE, kDownloadBuffer);
    curl_easy_setopt(m_easy, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBuffer);
    // What libcurl says goes to the transcript.
    curl_easy_setopt(m_easy, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(m_easy, CURLOPT_DEBUGFUNCTION, DebugCallback);
    curl_easy_setopt(m_easy, CURLOPT_DEBUGDATA, this);
    // Sockets are watched to tell how much of a send the server has acknowledged. A connection
    // keeps the closing function it was made with: every operation sets it, so that the data
    // connections of a session made earlier report their end too.
    curl_easy_setopt(m_easy, CURLOPT_SOCKOPTDATA, this);
    curl_easy_setopt(
        m_easy, CURLOPT_SOCKOPTFUNCTION, +[](void* driver, curl_socket_t socket, curlsocktype) {
            static_cast<CurlDriver*>(driver)->OnSocketOpened(socket);
            return int{CURL_SOCKOPT_OK};
        });
    curl_easy_setopt(m_easy, CURLOPT_CLOSESOCKETDATA, this);
    curl_easy_setopt(
        m_easy, CURLOPT_CLOSESOCKETFUNCTION, +[](void* driver, curl_socket_t socket) {
            if (static_cast<CurlDriver*>(driver)->OnSocketClosing(socket))
                return 0; // kept to follow the rest of a send
            return ::close(socket);
        });
    if (request.configure)
        request.configure(m_easy);
}

void CurlDriver::OnHeaderLine(const QString& line) {
    m_activity.start();
    if (onHeaderLine)
        onHeaderLine(line);
}

void CurlDriver::OnDebug(curl_infotype type, const char* data, size_t size) {
    Transcript::Kind kind = Transcript::Kind::Note;
    switch (type) {
    case CURLINFO_TEXT:
        kind = Transcript::Kind::Note;
        break;
    case CURLINFO_HEADER_IN:
        kind = Transcript::Kind::Received;
        break;
    case CURLINFO_HEADER_OUT:
        kind = Transcript::Kind::Sent;
        break;
    default:
        return; // the data itself is not the conversation
    }
    constexpr qsizetype kNotesKept = 8;
    const QByteArray text(data, qsizetype(std::min<size_t>(size, Transcript::kMaxLineLength * 2)));
    for (const QByteArray& line : text.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        m_transcript.Add(kind, QString::fromUtf8(line));
        if (type == CURLINFO_TEXT) {
            if (m_recentNotes.size() >= kNotesKept)
                m_recentNotes.removeFirst();
            m_recentNotes.append(QString::fromUtf8(line));
        }
    }
}

void CurlDriver::OnSocketOpened(int socket) {
    if (m_tracking)
        m_acknowledged.Opened(socket);
}

bool CurlDriver::OnSocketClosing(int socket) {
    return m_tracking && m_acknowledged.Closing(socket, m_session.MustStop());
}

qint64 CurlDriver::ConfirmedUpload(qint64 written) {
    const qint64 before = m_confirmed;
    m_written = written;
    if (!m_tracking) {
        m_confirmed = written; // what the library took is what it reports
        return written;
    }
    m_confirmed = m_acknowledged.Confirmed(written, Pace());
    if (m_confirmed > before)
        m_activity.start(); // the server is taking the file, however slowly
    return m_confirmed;
}

qint64 CurlDriver::Pace() const {
    return m_paceMeasured ? m_rate : 0;
}

// What may be handed to the library beyond what the server acknowledged: a few seconds at the
// pace the server takes it. More only sits in buffers, where it makes the progress lie, a
// cancel slow, and the wait for the final reply after the last byte left as long as the
// server takes to drain it.
qint64 CurlDriver::SendWindow() const {
    constexpr qint64 kLeast = 512 * 1024;
    constexpr qint64 kSeconds = 2;
    return Pace() > 0 ? std::max(kLeast, Pace() * kSeconds)
                      : std::numeric_limits<qint64>::max() / 2;
}

bool CurlDriver::SendStalled() {
    // A server reading what its system buffered for it is working, however slowly: the wait
    // is then bounded only by the reply timeout.
    if (m_tracking && m_acknowledged.ServerStillReading())
        m_activity.start();
    if (m_tracking && m_activity.hasExpired(qint64{m_settings.stallTimeoutSeconds} * 1000))
        m_sendStalled = true;
    return m_sendStalled;
}

qint64 CurlDriver::SendRoom(qint64 handed) const {
    // Not a trickle either: a little at a time would cost a wake-up per packet.
    constexpr qint64 kLeastStep = 64 * 1024;
    if (!m_tracking)
        return std::numeric_limits<qint64>::max() / 2;
    const qint64 room = SendWindow() - (handed - m_confirmed);
    return room >= kLeastStep ? room : 0;
}

int CurlDriver::OnProgress(qint64 total, qint64 done) {
    if (m_session.MustStop())
        return 1; // ends the transfer
    if (total <= 0 && done <= 0)
        return 0;
    const qint64 now = m_progressClock.elapsed();
    if (now - m_rateAt >= kRateWindowMs) {
        // Once a send's progress can no longer be read, the pace is the one measured last.
        if (now > m_rateAt && (!m_tracking || !m_acknowledged.Blind())) {
            // Smoothed over the last seconds: a server that takes its data in bursts (a rate
            // limit that sleeps between them) would otherwise show a pace jumping from nothing
            // to twice what it is.
            const qint64 window = (done - m_rateBytes) * 1000 / (now - m_rateAt);
            m_rate = m_paceMeasured ? (3 * m_rate + window) / 4 : window;
            m_paceMeasured = true;
        }
        m_rateAt = now;
        m_rateBytes = done;
    } else if (m_rate == 0 && done > 0) {
        // A short transfer: its average so far, timed finely enough for the smallest files.
        const qint64 nanoseconds = std::max<qint64>(1, m_progressClock.nsecsElapsed());
        m_rate = static_cast<qint64>(double(done) * 1e9 / double(nanoseconds));
    }
    if (!m_progress)
        return 0;
    const bool finished = total > 0 && done >= total;
    if (!finished && m_progressShownAt >= 0 && now - m_progressShownAt < kProgressEveryMs)
        return 0;
    m_progressShownAt = now;
    TransferProgress progress;
    progress.fileSize = total;
    progress.fileBytesDone = done;
    progress.percent = total > 0 ? static_cast<int>(done * 100 / total) : 0;
    progress.callBytesDone = done;
    progress.bytesPerSecond = m_rate;
    m_progress(progress);
    return 0;
}

int CurlDriver::Perform(Request& request) {
    m_progress = request.progress;
    m_progressClock.start();
    m_progressShownAt = -1;
    m_rateAt = 0;
    m_paceMeasured = false;
    m_rateBytes = 0;
    m_rate = 0;

    Prepare(request);
    Slist quote;
    for (const QString& command : std::as_const(request.quote))
        quote.reset(curl_slist_append(quote.release(), command.toUtf8().constData()));
    if (quote)
        curl_easy_setopt(m_easy, CURLOPT_QUOTE, quote.get());
    if (request.nobody)
        curl_easy_setopt(m_easy, CURLOPT_NOBODY, 1L);
    if (!request.customRequest.isEmpty())
        curl_easy_setopt(m_easy, CURLOPT_CUSTOMREQUEST, request.customRequest.constData());
    if (request.fileTime)
        curl_easy_setopt(m_easy, CURLOPT_FILETIME, 1L);
    m_tracking = request.upload != nullptr && request.watchSend;
    m_acknowledged.Begin();
    m_confirmed = 0;
    m_written = 0;
    m_activity.start();
    m_sendStalled = false;
    request.driver = this;
    if (request.upload) {
        curl_easy_setopt(m_easy, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(m_easy, CURLOPT_INFILESIZE_LARGE, curl_off_t{request.uploadSize});
        if (request.append)
            curl_easy_setopt(m_easy, CURLOPT_APPEND, 1L);
        // The final reply may come long after the last byte left when the server takes the
        // data slowly: the reply may take longer, while the watch on what the server
        // acknowledges stops a send that it no longer takes at all.
        curl_easy_setopt(m_easy, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                         long{m_settings.stallTimeoutSeconds} * 4);
        curl_easy_setopt(m_easy, CURLOPT_READDATA, &request);
        curl_easy_setopt(
            m_easy, CURLOPT_READFUNCTION, +[](char* buffer, size_t size, size_t count, void* data) {
                auto* req = static_cast<Request*>(data);
                const qint64 room = req->driver->SendRoom(req->handed);
                if (room <= 0) {
                    req->paused = true;
                    return size_t{CURL_READFUNC_PAUSE};
                }
                const qint64 read =
                    req->upload->read(buffer, std::min(room, static_cast<qint64>(size * count)));
                if (read < 0)
                    return size_t{CURL_READFUNC_ABORT};
                req->dataStarted = true;
                if (read > 0) {
                    req->handed += read;
                    req->driver->m_activity.start();
                }
                return static_cast<size_t>(read);
            });
    }
    if (request.resumeFrom > 0)
        curl_easy_setopt(m_easy, CURLOPT_RESUME_FROM_LARGE, curl_off_t{request.resumeFrom});
    curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, &request);
    curl_easy_setopt(
        m_easy, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) {
            auto* req = static_cast<Request*>(user);
            const size_t length = size * count;
            req->dataStarted = true;
            if (req->write)
                return req->write(data, static_cast<qsizetype>(length)) ? length : size_t{0};
            return length;
        });

    // The multi interface avoids the second-long stall that curl_easy_perform sometimes makes
    // before a passive data connection, and lets the loop notice a cancel.
    curl_multi_add_handle(m_multi, m_easy);
    int running = 1;
    int stoppedWith = CURLE_OK; // set when the loop ends the transfer itself
    while (running > 0) {
        // The loop's own work (progress reports, Qt containers) may leave them dirty.
        ClearUpperVectorRegisters();
        if (curl_multi_perform(m_multi, &running) != CURLM_OK)
            break;
        if (running > 0)
            WaitForActivity(request.paused);
        if (running == 0)
            break;
        if (m_session.MustStop()) {
            stoppedWith = CURLE_ABORTED_BY_CALLBACK; // removing the handle ends the transfer
            break;
        }
        if (m_tracking) {
            // A paused send goes on once the server has taken enough of what it was handed.
            if (request.paused) {
                OnProgress(request.uploadSize, ConfirmedUpload(m_written));
                if (SendRoom(request.handed) > 0) {
                    request.paused = false;
                    curl_easy_pause(m_easy, CURLPAUSE_CONT);
                }
            }
            if (SendStalled()) {
                stoppedWith = CURLE_OPERATION_TIMEDOUT;
                break;
            }
        }
        if (m_session.Shielded()) {
            // A cancel leaves a shielded operation only a moment to finish.
            QDeadlineTimer& deadline = m_session.ShieldDeadline();
            if (m_session.Cancelled() && deadline.remainingTime() > RemoteSession::kAfterCancelMs)
                deadline = QDeadlineTimer(RemoteSession::kAfterCancelMs);
            if (deadline.hasExpired()) {
                stoppedWith = CURLE_OPERATION_TIMEDOUT;
                break;
            }
        }
    }
    int code = stoppedWith != CURLE_OK ? stoppedWith : CURLE_COULDNT_CONNECT;
    int pending = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &pending)) {
        if (stoppedWith == CURLE_OK && message->msg == CURLMSG_DONE &&
            message->easy_handle == m_easy)
            code = message->data.result;
    }
    if (m_sendStalled && code == CURLE_ABORTED_BY_CALLBACK)
        code = CURLE_OPERATION_TIMEDOUT; // stopped by the watch, not by the user
    curl_multi_remove_handle(m_multi, m_easy);
    m_acknowledged.End();

    const char* entryPath = nullptr;
    if (curl_easy_getinfo(m_easy, CURLINFO_FTP_ENTRY_PATH, &entryPath) == CURLE_OK && entryPath)
        request.entryPath = QString::fromUtf8(entryPath);
    curl_easy_getinfo(m_easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &request.contentLength);
    curl_easy_getinfo(m_easy, CURLINFO_FILETIME_T, &request.remoteTime);
    curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &request.responseCode);
    m_progress = nullptr;
    if (code != CURLE_OK)
        qCDebug(lcRemote) << "operation ended with libcurl code" << code;
    return code;
}

// Waits until libcurl has something to do: a socket ready, its own timer due, or a cancel
// (which wakes the wait). When libcurl waits on no socket at all, it is not waiting for the
// network but only needs running again: 7.88 is left so after a passive reply, with no timer
// but its thirty-second reply timeout, and waiting there cost up to a tenth of a second per
// data connection. So it is run again at once (with a short pause now and then, should that
// state last).
//
// A near server (same machine, local network) answers in about a tenth of a millisecond, less
// than the system may take to put a sleeping thread back on a processor (much more inside a
// virtual machine): a series of small files spent most of its time waking up. So while the
// server's recent answers came that fast, the wait first watches the sockets for a moment and
// only then sleeps; a distant server never makes it watch.
void CurlDriver::WaitForActivity(bool sendPaused) {
    if (sendPaused) {
        // Nothing to do until the server acknowledges more (or a cancel wakes the wait).
        curl_multi_poll(m_multi, nullptr, 0, kPausedWaitMs, nullptr);
        return;
    }
    fd_set read;
    fd_set write;
    fd_set error;
    FD_ZERO(&read);
    FD_ZERO(&write);
    FD_ZERO(&error);
    int highest = -1;
    curl_multi_fdset(m_multi, &read, &write, &error, &highest);
    if (highest < 0) {
        if (++m_idleRounds % 64 == 0)
            curl_multi_poll(m_multi, nullptr, 0, 1, nullptr);
        return;
    }
    m_idleRounds = 0;
    long timeout = -1;
    curl_multi_timeout(m_multi, &timeout);
    long wait = timeout < 0 ? kLongestWaitMs : std::min<long>(timeout, kLongestWaitMs);
    if (m_session.Shielded() && !m_session.ShieldDeadline().isForever())
        wait =
            std::min<long>(wait, std::max<qint64>(0, m_session.ShieldDeadline().remainingTime()));
    if (wait == 0)
        return;
    QElapsedTimer waited;
    waited.start();
    int ready = 0;
    if (m_recentWaitNs < kWatchWhenAnswersWithinNs) {
        while (ready == 0 && waited.nsecsElapsed() < kWatchForNs && !m_session.Cancelled())
            curl_multi_poll(m_multi, nullptr, 0, 0, &ready);
    }
    if (ready == 0 && !m_session.Cancelled())
        curl_multi_poll(m_multi, nullptr, 0, static_cast<int>(wait), &ready);
    // A running average of how long waits last, the newest counting for a quarter.
    m_recentWaitNs += (waited.nsecsElapsed() - m_recentWaitNs) / 4;
}

} // namespace kestrane
