#include "ftp/FtpSession.h"

#include "ftp/FtpErrors.h"
#include "ftp/FtpListParser.h"
#include "ftp/RemoteNames.h"
#include "settings/AtomicFile.h"
#include "text/PathHelpers.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace kestrane {

namespace {

constexpr long kUploadBuffer = 2 * 1024 * 1024; // libcurl's largest; much faster than 64 KiB
constexpr long kDownloadBuffer = 1024 * 1024; // fewer wake-ups per MiB: faster than 128 or 512 KiB
constexpr int kProgressEveryMs = 100;
constexpr int kRateWindowMs = 500;
constexpr qint64 kIdleBeforeRetryMs = 5000;
// A listing slower than this for the whole stall time is stalled: a server trickling a few
// bytes a second must not hold a listing open forever.
constexpr long kListingLowSpeed = 1024;
// What is kept of a server's replies: a hostile server could send lines without end.
constexpr qsizetype kMaxReplyLines = 200;
constexpr qsizetype kMaxReplies = 200;
// Time allowed to clean up after a failure that was not a cancel (deleting a temporary file
// over a fresh connection to a server that may be gone).
constexpr int kCleanupMs = 3000;

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// Errors after which libcurl keeps the connection open.
bool KeepsConnection(int code) {
    switch (code) {
    case CURLE_OK:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_PARTIAL_FILE:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_UPLOAD_FAILED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case FtpError::kCommandRefused:
    case FtpError::kLocalFile:
        return true;
    default:
        return false;
    }
}

// Failures that a server closing an idle session produces on the next command.
bool StaleConnection(int code) {
    return code == CURLE_OPERATION_TIMEDOUT || code == CURLE_SEND_ERROR ||
           code == CURLE_RECV_ERROR || code == CURLE_WEIRD_SERVER_REPLY ||
           code == CURLE_FTP_WEIRD_PASV_REPLY || code == CURLE_GOT_NOTHING;
}

FtpResult UnsafeName(const QString& name) {
    return {FtpError::kUnsafeName, 0,
            FrenchErrorText(FtpError::kUnsafeName) + QStringLiteral("\n« ") + VisibleName(name) +
                QStringLiteral(" »")};
}

FtpResult UnusableName(const QString& name) {
    return {FtpError::kUnusableName, 0,
            FrenchErrorText(FtpError::kUnusableName) + QStringLiteral("\n« ") + VisibleName(name) +
                QStringLiteral(" »")};
}

int ReplyCode(const QStringList& reply) {
    return reply.isEmpty() ? 0 : reply.last().left(3).toInt();
}

QString WithoutTrailingSlash(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path.isEmpty() ? QStringLiteral("/") : path;
}

// How long a paused send waits before looking again at what the server acknowledged.
constexpr int kPausedWaitMs = 10;

size_t HeaderCallback(char* data, size_t size, size_t count, void* session) {
    const size_t length = size * count;
    QByteArray line(data, static_cast<qsizetype>(length));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    static_cast<FtpSession*>(session)->OnReplyLine(QString::fromUtf8(line));
    return length;
}

int ProgressCallback(void* session, curl_off_t downloadTotal, curl_off_t downloaded,
                     curl_off_t uploadTotal, curl_off_t uploaded) {
    auto* self = static_cast<FtpSession*>(session);
    if (uploadTotal > 0 || uploaded > 0) {
        // The library waits for a send's final reply inside its own loop, calling this once a
        // second: the watch on the server's progress is kept here too.
        const int stop = self->OnProgress(uploadTotal, self->ConfirmedUpload(uploaded));
        return stop != 0 || self->SendStalled() ? 1 : 0;
    }
    return self->OnProgress(downloadTotal, downloaded);
}

} // namespace

// What one libcurl operation does: its target, its commands and where its data goes.
struct FtpSession::Request {
    QString path; // absolute server path
    bool folder = false;
    bool nobody = false;
    QStringList quote;
    QByteArray customRequest;
    bool listing = false;
    QIODevice* upload = nullptr;
    qint64 uploadSize = 0;
    WriteFn write;
    ProgressFn progress;
    bool fileTime = false;
    bool dataStarted = false;
    FtpSession* session = nullptr;
    qint64 handed = 0;   // bytes of the upload given to the library
    bool paused = false; // the upload waits for the server to take what it was handed

    curl_off_t contentLength = -1;
    curl_off_t remoteTime = -1;
};

// While alive, a cancel no longer stops the session's operations at once: they may go on until
// a deadline, `budgetMs` from now (or none), made short the moment a cancel comes. Clean-ups
// and the renames that put a sent file in place run this way, so that a cancel never leaves
// them half done without a bound on how long they take.
class FtpSession::Shield {
public:
    Shield(FtpSession& session, int budgetMs)
        : m_session(session), m_wasShielded(session.m_shielded),
          m_previousDeadline(session.m_shieldDeadline) {
        m_session.m_shielded = true;
        QDeadlineTimer deadline =
            budgetMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(budgetMs);
        if (m_session.Cancelled() && deadline.remainingTime() < 0)
            deadline = QDeadlineTimer(kAfterCancelMs);
        if (m_wasShielded && m_previousDeadline.deadline() < deadline.deadline())
            deadline = m_previousDeadline;
        m_session.m_shieldDeadline = deadline;
    }
    ~Shield() {
        m_session.m_shielded = m_wasShielded;
        m_session.m_shieldDeadline = m_wasShielded
                                         ? std::min(m_previousDeadline, m_session.m_shieldDeadline)
                                         : QDeadlineTimer(QDeadlineTimer::Forever);
    }
    Shield(const Shield&) = delete;
    Shield& operator=(const Shield&) = delete;

private:
    FtpSession& m_session;
    bool m_wasShielded;
    QDeadlineTimer m_previousDeadline;
};

FtpSession::FtpSession(FtpSettings settings)
    : m_settings(std::move(settings)), m_user(m_settings.user.toUtf8()),
      m_password(m_settings.password.toUtf8()), m_easy(curl_easy_init()),
      m_multi(curl_multi_init()) {
    curl_multi_setopt(m_multi, CURLMOPT_MAXCONNECTS, 1L);
    UseCancelToken(CancelToken());
}

FtpSession::~FtpSession() {
    CurrentCancelToken().SetWaker(this, {});
    curl_easy_cleanup(m_easy);
    curl_multi_cleanup(m_multi);
}

void FtpSession::UseCancelToken(const CancelToken& token) {
    std::lock_guard<std::mutex> locker(m_tokenLock);
    m_token.SetWaker(this, {});
    m_token = token;
    // A cancel wakes the wait in progress, which then sees it.
    m_token.SetWaker(this, [this] {
        std::lock_guard<std::mutex> multi(m_multiLock);
        curl_multi_wakeup(m_multi);
    });
}

CancelToken FtpSession::CurrentCancelToken() const {
    std::lock_guard<std::mutex> locker(m_tokenLock);
    return m_token;
}

QString FtpSession::Resolve(const QString& path) const {
    QString absolute =
        path.startsWith(QLatin1Char('/'))
            ? path
            : (m_current == QLatin1String("/") ? QString() : m_current) + QLatin1Char('/') + path;
    // "a/../b" and "./" are left to the server; only repeated separators are folded.
    static const QRegularExpression repeated(QStringLiteral("/{2,}"));
    absolute.replace(repeated, QStringLiteral("/"));
    return WithoutTrailingSlash(absolute);
}

QByteArray FtpSession::UrlFor(const QString& absolutePath, bool folder) const {
    if (m_urlPrefix.isEmpty()) {
        QByteArray prefix = "ftp://";
        const QString& host = m_settings.host;
        prefix += host.contains(QLatin1Char(':')) ? '[' + host.toUtf8() + ']' : QUrl::toAce(host);
        if (m_settings.port > 0)
            prefix += ':' + QByteArray::number(m_settings.port);
        // "%2F" makes the path absolute instead of relative to the login folder.
        m_urlPrefix = prefix + "/%2F";
    }
    QByteArray url = m_urlPrefix;
    const QStringList parts = absolutePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            url += '/';
        url += QUrl::toPercentEncoding(parts[i]);
    }
    if (folder && !parts.isEmpty())
        url += '/';
    return url;
}

void FtpSession::Prepare(const QByteArray& url, bool listing) {
    curl_easy_reset(m_easy);
    curl_easy_setopt(m_easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(m_easy, CURLOPT_USERNAME, m_user.constData());
    curl_easy_setopt(m_easy, CURLOPT_PASSWORD, m_password.constData());
    curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_easy, CURLOPT_CONNECTTIMEOUT, long{m_settings.connectTimeoutSeconds});
    curl_easy_setopt(m_easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, long{m_settings.stallTimeoutSeconds});
    // A data connection that stalls is caught by the speed limit, not by the reply timeout.
    curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_LIMIT, listing ? kListingLowSpeed : 1L);
    curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_TIME, long{m_settings.stallTimeoutSeconds});
    if (m_shielded && !m_shieldDeadline.isForever()) {
        const long remaining =
            std::max<long>(1, static_cast<long>(m_shieldDeadline.remainingTime()));
        curl_easy_setopt(m_easy, CURLOPT_CONNECTTIMEOUT_MS, remaining);
        curl_easy_setopt(m_easy, CURLOPT_TIMEOUT_MS, remaining);
    }
    // Commands name full paths: no walking from folder to folder.
    curl_easy_setopt(m_easy, CURLOPT_FTP_FILEMETHOD, long{CURLFTPMETHOD_NOCWD});
    if (!m_settings.passive)
        curl_easy_setopt(m_easy, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, HeaderCallback);
    curl_easy_setopt(m_easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_easy, CURLOPT_XFERINFOFUNCTION, ProgressCallback);
    curl_easy_setopt(m_easy, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(m_easy, CURLOPT_BUFFERSIZE, kDownloadBuffer);
    // Sockets are watched to tell how much of a send the server has acknowledged. A connection
    // keeps the closing function it was made with: every operation sets it, so that the data
    // connections of a session made earlier report their end too.
    curl_easy_setopt(m_easy, CURLOPT_SOCKOPTDATA, this);
    curl_easy_setopt(
        m_easy, CURLOPT_SOCKOPTFUNCTION, +[](void* session, curl_socket_t socket, curlsocktype) {
            static_cast<FtpSession*>(session)->OnSocketOpened(socket);
            return int{CURL_SOCKOPT_OK};
        });
    curl_easy_setopt(m_easy, CURLOPT_CLOSESOCKETDATA, this);
    curl_easy_setopt(
        m_easy, CURLOPT_CLOSESOCKETFUNCTION, +[](void* session, curl_socket_t socket) {
            if (static_cast<FtpSession*>(session)->OnSocketClosing(socket))
                return 0; // kept to follow the rest of a send
            return ::close(socket);
        });
    curl_easy_setopt(m_easy, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBuffer);
}

// Reply lines arrive one by one: "250 Done." is a whole reply; "211-Features:" opens one that
// the line starting with "211 " closes.
void FtpSession::OnReplyLine(const QString& line) {
    m_activity.start();
    if (m_partialReply.size() < kMaxReplyLines || m_partialReply.size() == 1)
        m_partialReply.append(line);
    else
        m_partialReply.last() = line; // a long reply keeps its start and its closing line
    const QString code = m_partialReply.first().left(3);
    const bool opensMany =
        m_partialReply.size() == 1 && line.size() > 3 && line[3] == QLatin1Char('-');
    const bool closesMany = m_partialReply.size() > 1 && line.startsWith(code) &&
                            (line.size() == 3 || line[3] == QLatin1Char(' '));
    if (opensMany || (m_partialReply.size() > 1 && !closesMany))
        return;
    if (m_replies.size() >= kMaxReplies)
        m_replies.removeFirst();
    m_replies.append(m_partialReply);
    m_lastReply = m_partialReply;
    m_partialReply.clear();
}

void FtpSession::OnSocketOpened(int socket) {
    if (m_tracking)
        m_acknowledged.Opened(socket);
}

bool FtpSession::OnSocketClosing(int socket) {
    return m_tracking && m_acknowledged.Closing(socket, Cancelled() && !m_shielded);
}

qint64 FtpSession::ConfirmedUpload(qint64 written) {
    const qint64 before = m_confirmed;
    m_written = written;
    m_confirmed = m_acknowledged.Confirmed(written, Pace());
    if (m_confirmed > before)
        m_activity.start(); // the server is taking the file, however slowly
    return m_confirmed;
}

qint64 FtpSession::Pace() const {
    return m_paceMeasured ? m_rate : 0;
}

// What may be handed to the library beyond what the server acknowledged: a few seconds at the
// pace the server takes it. More only sits in buffers, where it makes the progress lie, a
// cancel slow, and the wait for the final reply after the last byte left as long as the
// server takes to drain it.
qint64 FtpSession::SendWindow() const {
    constexpr qint64 kLeast = 512 * 1024;
    constexpr qint64 kSeconds = 2;
    return Pace() > 0 ? std::max(kLeast, Pace() * kSeconds)
                      : std::numeric_limits<qint64>::max() / 2;
}

bool FtpSession::SendStalled() {
    // A server reading what its system buffered for it is working, however slowly: the wait
    // is then bounded only by the reply timeout.
    if (m_tracking && m_acknowledged.ServerStillReading())
        m_activity.start();
    if (m_tracking && m_activity.hasExpired(qint64{m_settings.stallTimeoutSeconds} * 1000))
        m_sendStalled = true;
    return m_sendStalled;
}

qint64 FtpSession::SendRoom(qint64 handed) const {
    // Not a trickle either: a little at a time would cost a wake-up per packet.
    constexpr qint64 kLeastStep = 64 * 1024;
    const qint64 room = SendWindow() - (handed - m_confirmed);
    return room >= kLeastStep ? room : 0;
}

int FtpSession::OnProgress(qint64 total, qint64 done) {
    if (Cancelled() && !m_shielded)
        return 1; // ends the transfer
    if (total <= 0 && done <= 0)
        return 0;
    const qint64 now = m_progressClock.elapsed();
    if (now - m_rateAt >= kRateWindowMs) {
        // Once a send's progress can no longer be read, the pace is the one measured last.
        if (now > m_rateAt && (!m_tracking || !m_acknowledged.Blind())) {
            m_rate = (done - m_rateBytes) * 1000 / (now - m_rateAt);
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

FtpResult FtpSession::Perform(Request& request) {
    const bool wasIdle = m_connected && m_idle.isValid() && m_idle.elapsed() > kIdleBeforeRetryMs;
    FtpResult result = PerformOnce(request);
    // A server that closed the session while it was idle fails the next command once.
    if (wasIdle && StaleConnection(result.code) && !Cancelled() && !request.dataStarted) {
        if (request.upload)
            request.upload->seek(0);
        result = PerformOnce(request);
    }
    m_idle.start();
    return result;
}

FtpResult FtpSession::PerformOnce(Request& request) {
    m_replies.clear();
    m_partialReply.clear();
    m_progress = request.progress;
    m_progressClock.start();
    m_progressShownAt = -1;
    m_rateAt = 0;
    m_paceMeasured = false;
    m_rateBytes = 0;
    m_rate = 0;

    // The last guard before the wire: no command may carry a line break or a NUL.
    const auto unsafe = [](const QString& text) {
        return !IsCommandSafe(text);
    };
    if (unsafe(request.path) || std::any_of(request.quote.cbegin(), request.quote.cend(), unsafe))
        return {FtpError::kUnsafeName, 0, FrenchErrorText(FtpError::kUnsafeName)};
    Prepare(UrlFor(request.path, request.folder), request.listing);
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
    m_tracking = request.upload != nullptr;
    m_acknowledged.Begin();
    m_confirmed = 0;
    m_written = 0;
    m_activity.start();
    m_sendStalled = false;
    request.session = this;
    if (request.upload) {
        curl_easy_setopt(m_easy, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(m_easy, CURLOPT_INFILESIZE_LARGE, curl_off_t{request.uploadSize});
        // The final reply may come long after the last byte left when the server takes the
        // data slowly: the reply may take longer, while the watch on what the server
        // acknowledges stops a send that it no longer takes at all.
        curl_easy_setopt(m_easy, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                         long{m_settings.stallTimeoutSeconds} * 4);
        curl_easy_setopt(m_easy, CURLOPT_READDATA, &request);
        curl_easy_setopt(
            m_easy, CURLOPT_READFUNCTION, +[](char* buffer, size_t size, size_t count, void* data) {
                auto* req = static_cast<Request*>(data);
                const qint64 room = req->session->SendRoom(req->handed);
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
                    req->session->m_activity.start();
                }
                return static_cast<size_t>(read);
            });
    }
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
        if (curl_multi_perform(m_multi, &running) != CURLM_OK)
            break;
        if (running > 0)
            WaitForActivity(request.paused);
        if (running == 0)
            break;
        if (Cancelled() && !m_shielded) {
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
        if (m_shielded) {
            // A cancel leaves a shielded operation only a moment to finish.
            if (Cancelled() && m_shieldDeadline.remainingTime() > kAfterCancelMs)
                m_shieldDeadline = QDeadlineTimer(kAfterCancelMs);
            if (m_shieldDeadline.hasExpired()) {
                stoppedWith = CURLE_OPERATION_TIMEDOUT;
                break;
            }
        }
    }
    FtpResult result;
    result.code = stoppedWith != CURLE_OK ? stoppedWith : CURLE_COULDNT_CONNECT;
    int pending = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &pending)) {
        if (stoppedWith == CURLE_OK && message->msg == CURLMSG_DONE &&
            message->easy_handle == m_easy)
            result.code = message->data.result;
    }
    if (m_sendStalled && result.code == CURLE_ABORTED_BY_CALLBACK)
        result.code = CURLE_OPERATION_TIMEDOUT; // stopped by the watch, not by the user
    curl_multi_remove_handle(m_multi, m_easy);
    m_acknowledged.End();

    if (!m_replies.isEmpty())
        result.reply = ReplyCode(m_replies.last());
    if (result.code != CURLE_OK)
        result.message = FrenchErrorText(result.code, LastResponse());
    const char* entryPath = nullptr;
    if (curl_easy_getinfo(m_easy, CURLINFO_FTP_ENTRY_PATH, &entryPath) == CURLE_OK && entryPath) {
        const QString home = WithoutTrailingSlash(QString::fromUtf8(entryPath));
        if (!m_connected || home != m_home) {
            if (m_current == m_home)
                m_current = home;
            m_home = home;
        }
    }
    curl_easy_getinfo(m_easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &request.contentLength);
    curl_easy_getinfo(m_easy, CURLINFO_FILETIME_T, &request.remoteTime);
    m_connected = KeepsConnection(result.code);
    // A connection left in the middle of an exchange (a transfer stopped before its final
    // reply) would answer the next command with the reply it still owes: it goes, and the next
    // operation logs in afresh.
    if (!m_connected)
        DropConnection();
    m_progress = nullptr;
    return result;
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
void FtpSession::WaitForActivity(bool sendPaused) {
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
    if (m_shielded && !m_shieldDeadline.isForever())
        wait = std::min<long>(wait, std::max<qint64>(0, m_shieldDeadline.remainingTime()));
    if (wait == 0)
        return;
    QElapsedTimer waited;
    waited.start();
    int ready = 0;
    if (m_recentWaitNs < kWatchWhenAnswersWithinNs) {
        while (ready == 0 && waited.nsecsElapsed() < kWatchForNs && !Cancelled())
            curl_multi_poll(m_multi, nullptr, 0, 0, &ready);
    }
    if (ready == 0 && !Cancelled())
        curl_multi_poll(m_multi, nullptr, 0, static_cast<int>(wait), &ready);
    // A running average of how long waits last, the newest counting for a quarter.
    m_recentWaitNs += (waited.nsecsElapsed() - m_recentWaitNs) / 4;
}

FtpResult FtpSession::Begin(std::initializer_list<QStringView> names, NameUse use) {
    for (const QStringView name : names) {
        if (!IsCommandSafe(name))
            return UnsafeName(name.toString());
        if (use == NameUse::InAddress && !IsAddressSafe(name))
            return UnusableName(name.toString());
    }
    // A cancelled job starts nothing more (its clean-up excepted).
    if (Cancelled() && !m_shielded)
        return {CURLE_ABORTED_BY_CALLBACK, 0, FrenchErrorText(CURLE_ABORTED_BY_CALLBACK)};
    return m_connected ? FtpResult{} : Connect();
}

FtpResult FtpSession::Connect() {
    if (Cancelled() && !m_shielded)
        return {CURLE_ABORTED_BY_CALLBACK, 0, FrenchErrorText(CURLE_ABORTED_BY_CALLBACK)};
    if (!IsPort(m_settings.port))
        return {CURLE_URL_MALFORMAT, 0, PortRefusal(m_settings.port)};
    // The login goes into USER and PASS commands: it must not carry a line break either.
    if (!IsCommandSafe(m_settings.host) || !IsCommandSafe(m_settings.user) ||
        !IsCommandSafe(m_settings.password)) {
        return {FtpError::kUnsafeName, 0,
                QStringLiteral("Le serveur, l'identifiant ou le mot de passe contient un retour "
                               "à la ligne ou un caractère nul.")};
    }
    Request request;
    request.path = QStringLiteral("/");
    request.folder = true;
    request.nobody = true;
    const bool fresh = !m_connected;
    if (fresh)
        m_lastReply.clear(); // what an earlier session heard says nothing about this one
    request.quote = fresh ? QStringList{QStringLiteral("*FEAT"), QStringLiteral("*OPTS UTF8 ON")}
                          : QStringList{QStringLiteral("*NOOP")};
    FtpResult result = Perform(request);
    if (result.Ok() && fresh)
        ReadFeatures();
    if (!result.Ok() && !fresh) // the session was gone: log in again
        return Connect();
    return result;
}

void FtpSession::ReadFeatures() {
    m_mlsd = false;
    for (const QStringList& reply : std::as_const(m_replies)) {
        if (!reply.first().startsWith(QLatin1String("211")))
            continue;
        for (const QString& line : reply) {
            if (line.trimmed().startsWith(QLatin1String("MLST"), Qt::CaseInsensitive))
                m_mlsd = true;
        }
    }
}

void FtpSession::Disconnect() {
    curl_easy_reset(m_easy);
    DropConnection();
    m_connected = false;
    m_current = m_home;
}

void FtpSession::DropConnection() {
    // Dropping the multi handle's connection cache closes the control connection.
    std::lock_guard<std::mutex> locker(m_multiLock);
    curl_multi_cleanup(m_multi);
    m_multi = curl_multi_init();
    curl_multi_setopt(m_multi, CURLMOPT_MAXCONNECTS, 1L);
}

// Each command is an operation of its own, so that the next is sent only after the one before
// was accepted (an RNTO after a refused RNFR would only draw a "503" from the server).
FtpResult FtpSession::RunCommands(const QStringList& commands, int expectedClass) {
    for (const QString& command : commands) {
        if (!IsCommandSafe(command))
            return UnsafeName(command);
    }
    // A cancel that came before anything was sent sends nothing. Once sent, the commands are
    // seen through (within a short bound after a cancel), so that whoever asked can record
    // what the server did.
    if (const FtpResult login = Begin({}); !login.Ok())
        return login;
    Shield shield(*this, -1);
    FtpResult result;
    for (qsizetype i = 0; i < commands.size(); ++i) {
        if (const FtpResult login = Begin({}); !login.Ok())
            return login;
        Request request;
        request.path = QStringLiteral("/");
        request.folder = true;
        request.nobody = true;
        request.quote = {QLatin1Char('*') + commands[i]};
        result = Perform(request);
        if (!result.Ok())
            return result;
        const QStringList reply = m_replies.value(m_replies.size() - 1);
        result.reply = ReplyCode(reply);
        const int expected = i + 1 < commands.size() ? 3 : expectedClass; // RNFR wants 350
        if (result.reply / 100 != expected) {
            result.code = FtpError::kCommandRefused;
            result.message = FrenchErrorText(result.code, reply.join(QLatin1Char('\n')));
            m_lastReply = reply;
            return result;
        }
    }
    return result;
}

FtpResult FtpSession::ChangeFolder(const QString& path) {
    const QString target = Resolve(path);
    // The server says whether the folder exists; every later command names full paths, so the
    // server's own current folder does not matter.
    const FtpResult result = RunCommands({QStringLiteral("CWD ") + target}, 2);
    if (result.Ok())
        m_current = target;
    return result;
}

FtpResult FtpSession::List(const QString& folder, RemoteEntries& entries, EmptyListing empty) {
    entries.clear();
    if (const FtpResult login = Begin({folder}, NameUse::InAddress); !login.Ok())
        return login;
    Request request;
    request.path = Resolve(folder);
    request.folder = true;
    request.listing = true;
    // vsftpd hides names starting with a dot from a plain LIST: a site's ".htaccess" matters.
    request.customRequest = m_mlsd ? "MLSD" : "LIST -a";
    // Entries are read as the listing arrives: memory holds what is kept, not the raw text.
    auto reader =
        std::make_unique<ListingReader>(m_mlsd, QDate::currentDate(), m_settings.listingLimits);
    request.write = [&reader](const char* data, qsizetype size) {
        return reader->Feed(data, size);
    };
    FtpResult result = Perform(request);
    if (!result.Ok() && !m_mlsd && result.code != CURLE_ABORTED_BY_CALLBACK && m_connected &&
        !reader->LimitPassed()) {
        request.customRequest = "LIST";
        reader =
            std::make_unique<ListingReader>(m_mlsd, QDate::currentDate(), m_settings.listingLimits);
        result = Perform(request);
    }
    if (reader->LimitPassed()) {
        const ListingReader::Limits& limits = reader->GetLimits();
        return {FtpError::kListingTooLarge, 0,
                QStringLiteral("Le dossier « %1 » est trop grand pour être lu : plus de %2 "
                               "entrées ou de %3 Mo de liste.")
                    .arg(VisibleName(request.path))
                    .arg(limits.maxEntries)
                    .arg(limits.maxBytes / (1024 * 1024))};
    }
    if (!result.Ok())
        return result;
    reader->Finish();
    entries = reader->TakeEntries();
    if (entries.isEmpty() && !m_mlsd && empty == EmptyListing::Verify)
        return RunCommands({QStringLiteral("CWD ") + request.path}, 2);
    return result;
}

FtpResult FtpSession::IsFolder(const QString& path) {
    // Every command names a full path: the server's own current folder does not matter.
    return RunCommands({QStringLiteral("CWD ") + Resolve(path)}, 2);
}

FtpResult FtpSession::MakeFolder(const QString& path) {
    return RunCommands({QStringLiteral("MKD ") + Resolve(path)}, 2);
}

FtpResult FtpSession::RemoveFolder(const QString& path) {
    return RunCommands({QStringLiteral("RMD ") + Resolve(path)}, 2);
}

FtpResult FtpSession::DeleteFile(const QString& path) {
    return RunCommands({QStringLiteral("DELE ") + Resolve(path)}, 2);
}

FtpResult FtpSession::Rename(const QString& from, const QString& to) {
    return RunCommands(
        {QStringLiteral("RNFR ") + Resolve(from), QStringLiteral("RNTO ") + Resolve(to)}, 2);
}

FtpResult FtpSession::MoveFile(const QString& from, const QString& to) {
    const FtpResult refused = Rename(from, to);
    if (refused.Ok() || refused.code != FtpError::kCommandRefused)
        return refused;
    qint64 size = -1;
    QDateTime modified;
    if (!FileInfo(to, size, modified).Ok() || !FileInfo(from, size, modified).Ok())
        return refused; // refused for another reason than a file in the way
    const QString target = Resolve(to);
    const QString aside = HiddenBeside(target, kAsideSuffix);
    // Once the file in the way has moved, the versions are put right even after a cancel.
    Shield shield(*this, -1);
    if (!Rename(target, aside).Ok())
        return refused;
    const FtpResult moved = Rename(from, target);
    if (moved.Ok()) {
        DiscardQuietly(aside);
        return moved;
    }
    Rename(aside, target);
    return moved;
}

FtpResult FtpSession::FileInfo(const QString& path, qint64& size, QDateTime& modified) {
    size = -1;
    modified = QDateTime();
    if (const FtpResult login = Begin({path}, NameUse::InAddress); !login.Ok())
        return login;
    Request request;
    request.path = Resolve(path);
    request.nobody = true;
    request.fileTime = true;
    const FtpResult result = Perform(request);
    if (result.Ok()) {
        size = request.contentLength;
        if (request.remoteTime >= 0)
            modified = QDateTime::fromSecsSinceEpoch(request.remoteTime).toLocalTime();
    }
    return result;
}

FtpResult FtpSession::Upload(const QString& localPath, const QString& remotePath,
                             const ProgressFn& progress) {
    if (const FtpResult refused = Begin({remotePath}, NameUse::InAddress); !refused.Ok())
        return refused;
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {FtpError::kLocalFile, 0,
                FrenchErrorText(FtpError::kLocalFile) + QLatin1Char('\n') + file.errorString()};
    return Upload(file, file.size(), remotePath, progress);
}

FtpResult FtpSession::SendTo(QIODevice& source, qint64 size, const QString& path,
                             const ProgressFn& progress, bool* dataSent) {
    Request request;
    request.path = path;
    request.upload = &source;
    request.uploadSize = size;
    request.progress = progress;
    const FtpResult result = Perform(request);
    if (dataSent)
        *dataSent = request.dataStarted;
    // The server's final reply confirms the whole file.
    if (result.Ok() && progress && size > 0) {
        TransferProgress whole;
        whole.fileSize = size;
        whole.fileBytesDone = size;
        whole.percent = 100;
        whole.callBytesDone = size;
        whole.bytesPerSecond = m_rate;
        progress(whole);
    }
    return result;
}

FtpResult FtpSession::Upload(QIODevice& source, qint64 size, const QString& remotePath,
                             const ProgressFn& progress) {
    if (const FtpResult login = Begin({remotePath}, NameUse::InAddress); !login.Ok())
        return login;
    const QString target = Resolve(remotePath);
    const QString partial = HiddenBeside(target, kPartialSuffix);
    bool dataSent = false;
    FtpResult result = SendTo(source, size, partial, progress, &dataSent);
    // A server that will not write over an existing file refuses a temporary file left by an
    // earlier run: that one is ours to delete, and the send is tried once more.
    if (!result.Ok() && !dataSent && result.reply >= 500 && !Cancelled() && source.seek(0)) {
        DiscardQuietly(partial);
        result = SendTo(source, size, partial, progress, &dataSent);
    }
    if (!result.Ok()) {
        DiscardQuietly(partial);
        return result;
    }
    {
        // The file is complete: putting it in place is finished even when a cancel comes now.
        // (A rename of its own is quicker than one riding on the transfer's libcurl operation:
        // libcurl waits for those replies itself, without the watch of WaitForActivity.)
        Shield shield(*this, -1);
        if (RunCommands({QStringLiteral("RNFR ") + partial, QStringLiteral("RNTO ") + target}, 2)
                .Ok())
            return {};
    }
    return PutInPlace(source, size, target, partial, progress);
}

// The complete new file waits under `partial`; the server refused to rename it onto `target`.
// Whatever happens here, one complete version stays under the target's name.
FtpResult FtpSession::PutInPlace(QIODevice& source, qint64 size, const QString& target,
                                 const QString& partial, const ProgressFn& progress) {
    const QString aside = HiddenBeside(target, kAsideSuffix);
    const auto failed = [&](const QString& why) {
        FtpResult result{FtpError::kNotReplaced, 0, why};
        result.reply = ReplyCode(m_lastReply);
        const QString reply = LastResponse().trimmed();
        if (result.reply >= 400)
            result.message += QStringLiteral("\nRéponse du serveur : ") + reply;
        return result;
    };
    const auto exists = [this](const QString& path) {
        qint64 found = -1;
        QDateTime modified;
        return FileInfo(path, found, modified).Ok();
    };
    const QString name = VisibleName(LastComponent(target, QLatin1Char('/')));
    const QString partialName = VisibleName(LastComponent(partial, QLatin1Char('/')));
    {
        // Once begun, moving the versions around is finished even when a cancel comes.
        Shield shield(*this, -1);
        // A server that will not rename onto an existing file: move the live version aside,
        // put the new one in its place, then let the old one go. An old version left aside by
        // an earlier run that stopped half-way is in the way; it goes first, but only while
        // the live version is there.
        const QStringList moveAside{QStringLiteral("RNFR ") + target,
                                    QStringLiteral("RNTO ") + aside};
        bool movedAside = RunCommands(moveAside, 2).Ok();
        if (!movedAside && exists(aside) && exists(target) &&
            RunCommands({QStringLiteral("DELE ") + aside}, 2).Ok())
            movedAside = RunCommands(moveAside, 2).Ok();
        if (movedAside) {
            if (RunCommands({QStringLiteral("RNFR ") + partial, QStringLiteral("RNTO ") + target},
                            2)
                    .Ok()) {
                DiscardQuietly(aside);
                return {};
            }
            const FtpResult refused = failed(QString());
            if (RunCommands({QStringLiteral("RNFR ") + aside, QStringLiteral("RNTO ") + target}, 2)
                    .Ok()) {
                FtpResult kept = refused;
                kept.message =
                    QStringLiteral("Le serveur a refusé de mettre la nouvelle version de "
                                   "« %1 » à sa place : la version en ligne est "
                                   "conservée, la nouvelle est sur le serveur sous le "
                                   "nom « %2 ».")
                        .arg(name, partialName) +
                    refused.message;
                return kept;
            }
            return failed(
                QStringLiteral("Le serveur a refusé de mettre la nouvelle version de "
                               "« %1 » à sa place, puis d'y remettre l'ancienne : "
                               "l'ancienne version est sur le serveur sous le nom "
                               "« %2 », la nouvelle sous le nom « %3 ».")
                    .arg(name, VisibleName(LastComponent(aside, QLatin1Char('/'))), partialName));
        }
    }
    // A server that refuses renames altogether: send again, straight onto the name, and keep
    // the complete copy until that succeeded.
    if (Cancelled() || !source.seek(0)) {
        return failed(QStringLiteral("Le serveur refuse de renommer les fichiers : la nouvelle "
                                     "version de « %1 » est sur le serveur sous le nom « %2 », "
                                     "la version en ligne est inchangée.")
                          .arg(name, partialName));
    }
    bool dataSent = false;
    const FtpResult direct = SendTo(source, size, target, progress, &dataSent);
    if (!direct.Ok()) {
        FtpResult result =
            failed(dataSent ? QStringLiteral("Le serveur refuse de renommer les fichiers et "
                                             "l'envoi direct de « %1 » a échoué : le fichier en "
                                             "ligne peut être incomplet ; la nouvelle version "
                                             "complète est sur le serveur sous le nom « %2 ».")
                                  .arg(name, partialName)
                            : QStringLiteral("Le serveur refuse de renommer les fichiers et "
                                             "d'écrire sur « %1 » : la version en ligne est "
                                             "inchangée ; la nouvelle version est sur le serveur "
                                             "sous le nom « %2 ».")
                                  .arg(name, partialName));
        result.code = direct.code;
        return result;
    }
    DiscardQuietly(partial);
    return {};
}

void FtpSession::DiscardQuietly(const QString& path) {
    Shield shield(*this, Cancelled() ? kAfterCancelMs : kCleanupMs);
    const QStringList replies = m_lastReply;
    RunCommands({QStringLiteral("DELE ") + path}, 2);
    m_lastReply = replies; // what the user hears of is the failure, not the clean-up
}

FtpResult FtpSession::Download(const QString& remotePath, const WriteFn& write,
                               const ProgressFn& progress) {
    if (const FtpResult refused = Begin({remotePath}, NameUse::InAddress); !refused.Ok())
        return refused;
    qint64 size = -1;
    QDateTime ignored;
    // The size first, so that progress can be told as a share of the file. A server that will
    // not tell it still sends the file, which is then judged by the end of the transfer.
    const FtpResult info = FileInfo(remotePath, size, ignored);
    if (!info.Ok() && (Cancelled() || !m_connected))
        return info;
    Request request;
    request.path = Resolve(remotePath);
    qint64 received = 0;
    request.write = [&write, &received](const char* data, qsizetype length) {
        received += length;
        return write(data, length);
    };
    if (progress) {
        request.progress = [&progress, size](const TransferProgress& step) {
            TransferProgress known = step;
            if (known.fileSize <= 0 && size > 0) {
                known.fileSize = size;
                known.percent = static_cast<int>(known.fileBytesDone * 100 / size);
            }
            progress(known);
        };
    }
    FtpResult result = Perform(request);
    // The server gave the file's size, so it has the file: a 550 to RETR is a refusal, which
    // libcurl reports as a file not found.
    if (result.code == CURLE_REMOTE_FILE_NOT_FOUND && info.Ok())
        result = {CURLE_FTP_COULDNT_RETR_FILE, result.reply,
                  FrenchErrorText(CURLE_FTP_COULDNT_RETR_FILE, LastResponse())};
    if (result.Ok() && size >= 0 && received < size) {
        result = {CURLE_PARTIAL_FILE, 0, FrenchErrorText(CURLE_PARTIAL_FILE, LastResponse())};
    }
    return result;
}
FtpResult FtpSession::DownloadToFile(const QString& remotePath, const QString& localPath,
                                     const ProgressFn& progress, LocalCopy kind) {
    // The file arrives beside its target and replaces it only once whole. A file the user keeps
    // is forced to the disk before it replaces the old one; a scratch copy is not.
    WholeFileWriter file(localPath,
                         kind == LocalCopy::Kept ? FileAccess::Ordinary : FileAccess::Private);
    bool writeFailed = false;
    const auto localFailure = [&file] {
        return FtpResult{FtpError::kLocalFile, 0,
                         FrenchErrorText(FtpError::kLocalFile) + QLatin1Char('\n') +
                             file.ErrorString()};
    };
    const FtpResult result = Download(
        remotePath,
        [&](const char* data, qsizetype size) {
            if ((!file.IsOpen() && !file.Open()) || !file.Write(data, size)) {
                writeFailed = true;
                return false;
            }
            return true;
        },
        progress);
    if (writeFailed)
        return localFailure();
    if (!result.Ok())
        return result;
    if (!file.IsOpen() && !file.Open()) // an empty remote file
        return localFailure();
    if (!file.Commit(kind == LocalCopy::Kept ? WholeFileWriter::Sync::Yes
                                             : WholeFileWriter::Sync::No))
        return localFailure();
    return result;
}

} // namespace kestrane
