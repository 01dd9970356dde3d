#pragma once

#include "ftp/AcknowledgedBytes.h"
#include "ftp/CancelToken.h"
#include "ftp/FtpListParser.h"
#include "ftp/RemoteEntry.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <atomic>
#include <curl/curl.h>
#include <functional>
#include <mutex>

namespace kestrane {

enum class FtpProtocol { Ftp }; // FTPS and SFTP fit here later

struct FtpSettings {
    FtpProtocol protocol = FtpProtocol::Ftp;
    QString host;
    int port = 0; // 0: the protocol's default
    QString user;
    QString password;
    bool passive = true;
    int connectTimeoutSeconds = 30; // connecting, greeting and login
    int stallTimeoutSeconds = 30;   // a reply or transfer that makes no progress
    // What is read of one folder's listing at most; beyond, the listing fails.
    ListingReader::Limits listingLimits;
};

// Progress of one transfer.
struct TransferProgress {
    qint64 fileSize = 0;       // size of the file being sent or received
    qint64 fileBytesDone = 0;  // bytes of it sent or received so far
    int percent = 0;           // of the file
    qint64 callBytesDone = 0;  // bytes moved by this transfer call
    qint64 bytesPerSecond = 0; // current throughput
};

// Outcome of an operation: 0 is success, otherwise libcurl's code or one of `FtpError`;
// `reply` is the server's reply code to the operation's own command when there was one, and
// `message` says in French what went wrong.
struct FtpResult {
    int code = 0;
    int reply = 0;
    QString message;
    bool Ok() const { return code == 0; }
};

// Error numbers of our own, beyond libcurl's (which stop below 100).
namespace FtpError {
inline constexpr int kCommandRefused = 1001; // the server refused MKD, RMD, DELE, RNFR/RNTO
inline constexpr int kLocalFile = 1002;      // the local file could not be read or written
inline constexpr int kNotConnected = 1003;
inline constexpr int kUnsafeName = 1004;      // a name holding CR, LF or NUL: nothing was sent
inline constexpr int kListingTooLarge = 1005; // a listing beyond what is read of one folder
inline constexpr int kNotReplaced = 1006;     // sent, but the server would not put it in place
inline constexpr int kUnusableName = 1008;    // a control character, which no address may hold
} // namespace FtpError

// One logged-in FTP session on libcurl, kept open between operations. Every path is a server
// path: absolute, or relative to the account's home folder. Blocking; used by one thread at a
// time. `RequestCancel` may be called from any thread and ends the operation in progress within
// a fraction of a second.
class FtpSession {
public:
    using ProgressFn = std::function<void(const TransferProgress&)>;
    using WriteFn = std::function<bool(const char* data, qsizetype size)>;

    explicit FtpSession(FtpSettings settings);
    ~FtpSession();
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;

    const FtpSettings& Settings() const { return m_settings; }

    // Connects and logs in (or checks that the session still is).
    FtpResult Connect();
    bool IsConnected() const { return m_connected; }
    void Disconnect();

    // The folder the server put the account in at login, without a trailing "/" except "/".
    QString HomePath() const { return m_home; }
    // The current folder: the home folder until changed.
    QString CurrentFolder() const { return m_current; }
    FtpResult ChangeFolder(const QString& path);
    // An absolute server path for a path relative to the current folder.
    QString Resolve(const QString& path) const;

    // Some servers (vsftpd) list a missing folder as an empty one. `Verify` then asks whether
    // it exists (one command more); `Accept` takes the empty listing as it is, for a reader
    // to whom both mean "no subfolder".
    enum class EmptyListing { Verify, Accept };
    FtpResult List(const QString& folder, RemoteEntries& entries,
                   EmptyListing empty = EmptyListing::Verify);
    // Whether `path` is a folder the session can enter (a link to a folder is one).
    FtpResult IsFolder(const QString& path);
    FtpResult MakeFolder(const QString& path);
    FtpResult RemoveFolder(const QString& path);
    FtpResult DeleteFile(const QString& path);
    FtpResult Rename(const QString& from, const QString& to);
    // Renames a file onto `to`, replacing a file already there without ever losing one: when
    // the server refuses because `to` exists, that file is renamed aside, the source renamed
    // onto the name and the aside copy deleted, or put back when the rename failed.
    FtpResult MoveFile(const QString& from, const QString& to);
    // Size of a remote file; code 78 when it does not exist. The time is the server's, in local
    // time, invalid when the server does not give it.
    FtpResult FileInfo(const QString& path, qint64& size, QDateTime& modified);

    // Sends a file so that its remote path only ever holds a complete file: it goes under a
    // hidden temporary name beside the target (`HiddenBeside` with `kPartialSuffix`) and is
    // renamed onto the target once complete. A server that will not
    // rename onto an existing file gets the old version moved aside first and deleted once the
    // new one is in place (put back if that fails); a server that refuses renames altogether
    // gets the file sent again straight onto its name, the complete copy being deleted only
    // after that succeeded. A failed or cancelled send deletes only the temporary file; the
    // message of a failure says where each version is.
    FtpResult Upload(const QString& localPath, const QString& remotePath,
                     const ProgressFn& progress);
    // The same for `size` bytes read from `source` (a file, or text in memory), which must be
    // able to seek back to its start.
    FtpResult Upload(QIODevice& source, qint64 size, const QString& remotePath,
                     const ProgressFn& progress);
    FtpResult Download(const QString& remotePath, const WriteFn& write, const ProgressFn& progress);
    // The local file is replaced only once the whole file has arrived. A `Scratch` copy (a
    // working copy, whose original stays on the server) is not forced to the disk first.
    enum class LocalCopy { Kept, Scratch };
    FtpResult DownloadToFile(const QString& remotePath, const QString& localPath,
                             const ProgressFn& progress, LocalCopy kind = LocalCopy::Kept);

    // The server's last reply, all its lines.
    QString LastResponse() const { return m_lastReply.join(QLatin1Char('\n')); }
    bool SupportsMlsd() const { return m_mlsd; }

    // The cancel that the session's operations obey: each piece of work (a job) brings its own,
    // which nothing clears; a cancel ends the operation in progress at once and every later one
    // before it starts. A new session has a token of its own.
    void UseCancelToken(const CancelToken& token);
    CancelToken CurrentCancelToken() const;
    // Cancels the current token (from any thread).
    void RequestCancel() { CurrentCancelToken().Cancel(); }
    bool CancelRequested() const { return CurrentCancelToken().IsCancelled(); }
    // How long the clean-up after a cancel (deleting a temporary file, finishing a rename
    // already under way) may go on before the operation returns anyway.
    static constexpr int kAfterCancelMs = 800;

    // libcurl callbacks
    void OnReplyLine(const QString& line);
    int OnProgress(qint64 total, qint64 done);
    void OnSocketOpened(int socket);
    // True when the socket is kept open to follow the end of a send.
    bool OnSocketClosing(int socket);
    qint64 ConfirmedUpload(qint64 written);
    // The server has shown no progress on the send for the stall time.
    bool SendStalled();

private:
    struct Request;
    class Shield;
    FtpResult Perform(Request& request);
    FtpResult PerformOnce(Request& request);
    void WaitForActivity(bool sendPaused);
    // Closes the control connection, so that the next operation logs in afresh.
    void DropConnection();
    // The rate measured over a while (a short start tells little); 0 until then.
    qint64 Pace() const;
    qint64 SendWindow() const;
    // What more may be handed to the library now; 0 when the send must wait.
    qint64 SendRoom(qint64 handed) const;
    // Every operation starts here: names that may not reach a command are refused before
    // anything is sent, then the session is logged in if it was not.
    // Names used in an address (listings, sizes, transfers) may not hold any control character.
    enum class NameUse { InCommand, InAddress };
    FtpResult Begin(std::initializer_list<QStringView> names, NameUse use = NameUse::InCommand);
    FtpResult RunCommands(const QStringList& commands, int expectedClass);
    // Sends straight to `path`; `dataSent` tells whether any byte left before it ended.
    FtpResult SendTo(QIODevice& source, qint64 size, const QString& path,
                     const ProgressFn& progress, bool* dataSent = nullptr);
    // After the temporary file is complete and the rename onto the target was refused.
    FtpResult PutInPlace(QIODevice& source, qint64 size, const QString& target,
                         const QString& partial, const ProgressFn& progress);
    // Deletes a file left by a failed operation, within a short time; a failure is ignored.
    void DiscardQuietly(const QString& path);
    QByteArray UrlFor(const QString& absolutePath, bool folder) const;
    void Prepare(const QByteArray& url, bool listing);
    void ReadFeatures();

    FtpSettings m_settings;
    QByteArray m_user;
    QByteArray m_password;
    mutable QByteArray m_urlPrefix; // scheme, host and port, made once
    CURL* m_easy = nullptr;
    CURLM* m_multi = nullptr;
    bool m_connected = false;
    bool m_mlsd = false;
    QString m_home = QStringLiteral("/");
    QString m_current = QStringLiteral("/");
    QElapsedTimer m_idle;
    int m_idleRounds = 0;
    // How long waits for the server lasted lately; short ones make the next wait watch first.
    static constexpr qint64 kWatchWhenAnswersWithinNs = 1'000'000;
    static constexpr qint64 kWatchForNs = 150'000;
    // A safety bound on one wait; libcurl's own timer is normally sooner, and a cancel wakes it.
    static constexpr long kLongestWaitMs = 1000;
    qint64 m_recentWaitNs = 0;

    // Replies of the operation in progress: finished replies (all lines of each), and the lines
    // of the one being read.
    QList<QStringList> m_replies;
    QStringList m_partialReply;
    QStringList m_lastReply;

    mutable std::mutex m_tokenLock; // the token is replaced on the worker, read from anywhere
    CancelToken m_token;
    std::mutex m_multiLock; // a cancel's wake-up must not meet the multi handle being replaced
    bool Cancelled() const { return m_token.IsCancelled(); }
    // While a Shield lives, a cancel no longer stops operations at once: they get until the
    // deadline (set short when the cancel comes) to finish.
    bool m_shielded = false;
    QDeadlineTimer m_shieldDeadline = QDeadlineTimer::Forever;
    ProgressFn m_progress;
    QElapsedTimer m_progressClock;
    qint64 m_progressShownAt = -1;
    qint64 m_rateBytes = 0;
    qint64 m_rateAt = 0;
    qint64 m_rate = 0;
    bool m_paceMeasured = false;
    bool m_tracking = false; // a send is in progress: its data connection is watched
    AcknowledgedBytes m_acknowledged;
    qint64 m_written = 0;     // bytes of it written to the data connection
    qint64 m_confirmed = 0;   // bytes of it the server has acknowledged
    QElapsedTimer m_activity; // since the server last showed it was working on the send
    bool m_sendStalled = false;
};

} // namespace kestrane
