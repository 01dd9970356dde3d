#pragma once

#include "remote/CancelToken.h"
#include "remote/RemoteEntry.h"
#include "remote/RemoteResult.h"
#include "remote/RemoteSettings.h"
#include "remote/Transcript.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QIODevice>
#include <QString>
#include <functional>
#include <mutex>
#include <optional>

namespace kestrane {

// Progress of one transfer.
struct TransferProgress {
    qint64 fileSize = 0;       // size of the file being sent or received
    qint64 fileBytesDone = 0;  // bytes of it sent or received so far
    int percent = 0;           // of the file
    qint64 callBytesDone = 0;  // bytes moved by this transfer call
    qint64 bytesPerSecond = 0; // current throughput
};

// What a server lets the program rely on.
struct RemoteCapabilities {
    // A rename onto an existing file replaces it (most FTP servers); when it does not (SFTP on
    // OpenSSH), the safe send moves the old version aside first.
    enum class RenameOver { Replaces, Refuses, Unknown };
    RenameOver renameOver = RenameOver::Unknown;
    // The algorithm of the file checksums the server tells, once logged in; none when it
    // tells none.
    std::optional<QCryptographicHash::Algorithm> checksum;
};

// One logged-in session with a server, kept open between operations, whatever the protocol:
// a transport (FTP, and later FTP over TLS and SFTP) provides the operations below, the safe
// operations built on them (Upload, MoveFile, Download...) are written once here, over any
// transport. Every path is a server path: absolute, or relative to the current folder (the
// account's start folder until changed), so that a profile keeps its meaning whatever its
// protocol. Blocking; used by one thread at a time. `RequestCancel` may be called from any
// thread and ends the operation in progress within a fraction of a second.
class RemoteSession {
public:
    using ProgressFn = std::function<void(const TransferProgress&)>;
    using WriteFn = std::function<bool(const char* data, qsizetype size)>;

    explicit RemoteSession(RemoteSettings settings);
    virtual ~RemoteSession();
    RemoteSession(const RemoteSession&) = delete;
    RemoteSession& operator=(const RemoteSession&) = delete;

    const RemoteSettings& Settings() const { return m_settings; }
    virtual RemoteCapabilities Capabilities() const = 0;

    // Connects and logs in (or checks that the session still is).
    virtual RemoteResult Connect() = 0;
    virtual bool IsConnected() const = 0;
    virtual void Disconnect() = 0;

    // The folder the server put the account in at login, without a trailing "/" except "/".
    virtual QString HomePath() const = 0;
    // The current folder: the home folder until changed.
    virtual QString CurrentFolder() const = 0;
    virtual RemoteResult ChangeFolder(const QString& path) = 0;

    // Some servers list a missing folder as an empty one. `Verify` then asks whether it exists
    // (one command more); `Accept` takes the empty listing as it is, for a reader to whom both
    // mean "no subfolder".
    enum class EmptyListing { Verify, Accept };
    virtual RemoteResult List(const QString& folder, RemoteEntries& entries,
                              EmptyListing empty = EmptyListing::Verify) = 0;
    // Whether `path` is a folder the session can enter (a link to a folder is one).
    virtual RemoteResult IsFolder(const QString& path) = 0;
    virtual RemoteResult MakeFolder(const QString& path) = 0;
    virtual RemoteResult RemoveFolder(const QString& path) = 0;
    virtual RemoteResult DeleteFile(const QString& path) = 0;
    // Renames (or moves) a file or folder; a name in use is the server's to refuse or replace.
    virtual RemoteResult Rename(const QString& from, const QString& to) = 0;
    // Gives a file the permission bits `mode` (0644...).
    virtual RemoteResult SetMode(const QString& path, int mode) = 0;
    // Size of a remote file (NotFound when there is none). The time is the server's, in local
    // time, invalid when the server does not give it.
    virtual RemoteResult FileInfo(const QString& path, qint64& size, QDateTime& modified) = 0;
    // Sends `size` bytes of `source` straight to `path`, nothing more; `dataSent` tells whether
    // any byte left before it ended. Use Upload, which never exposes a half-written file.
    virtual RemoteResult Store(QIODevice& source, qint64 size, const QString& path,
                               const ProgressFn& progress, bool* dataSent) = 0;
    // Sends the next `size` bytes of `source` to the end of `path` (FTP's APPE, an SFTP write at
    // the file's end): the rest of a send that was cut. Refused where it cannot be done.
    virtual RemoteResult Append(QIODevice& source, qint64 size, const QString& path,
                                const ProgressFn& progress, bool* dataSent);
    // Receives `path` into `write`; `knownSize` (or -1) is the size asked before, so that
    // progress can be told as a share of the file.
    virtual RemoteResult Retrieve(const QString& path, const WriteFn& write,
                                  const ProgressFn& progress, qint64 knownSize) = 0;
    // The same from byte `offset` on (FTP's REST, an SFTP read from there): the rest of a
    // download that was cut. Refused where it cannot be done.
    virtual RemoteResult RetrieveFrom(const QString& path, qint64 offset, const WriteFn& write,
                                      const ProgressFn& progress, qint64 knownSize);
    // The server's checksum of `path` and its algorithm, where the server offers one (FTP's
    // HASH, XSHA256, XSHA1, XMD5); Refused where it does not.
    virtual RemoteResult Checksum(const QString& path, QCryptographicHash::Algorithm& algorithm,
                                  QByteArray& digest);

    // The server's last reply, all its lines; empty for protocols without replies.
    virtual QString LastResponse() const = 0;
    // The last reply as kept, to put it back after a clean-up the user need not hear of.
    virtual QStringList ReplyMemory() const { return {}; }
    virtual void SetReplyMemory(const QStringList&) {}
    // What was said with the server since the transcript was last cleared.
    Transcript& GetTranscript() { return m_transcript; }

    // The safe operations, the same for every transport.
    //
    // Sends a file so that its remote path only ever holds a complete file: it goes under a
    // hidden temporary name beside the target (`HiddenBeside` with `kPartialSuffix`) and is
    // renamed onto the target once complete. A server that will not rename onto an existing
    // file gets the old version moved aside first and deleted once the new one is in place (put
    // back if that fails); a server that refuses renames altogether gets the file sent again
    // straight onto its name, the complete copy being deleted only after that succeeded. A
    // failed or cancelled send deletes only the temporary file; the message of a failure says
    // where each version is.
    //
    // The file it replaces keeps its permissions: the new version is given `keepMode` (the old
    // one's permission bits, from a listing the caller has) before it takes the name;
    // `kLookUpMode` lists the folder first to learn them; -1 leaves the server's default.
    static constexpr int kLookUpMode = -2;
    RemoteResult Upload(const QString& localPath, const QString& remotePath,
                        const ProgressFn& progress, int keepMode = -1);
    // The same for `size` bytes read from `source` (a file, or text in memory), which must be
    // able to seek back to its start.
    RemoteResult Upload(QIODevice& source, qint64 size, const QString& remotePath,
                        const ProgressFn& progress, int keepMode = -1);
    // The permission bits of the file at `path`, from a listing of its folder; -1 when there is
    // no such file or the listing does not tell.
    int ExistingMode(const QString& path);
    // Renames a file onto `to`, replacing a file already there without ever losing one: when
    // the server refuses because `to` exists, that file is renamed aside, the source renamed
    // onto the name and the aside copy deleted, or put back when the rename failed.
    RemoteResult MoveFile(const QString& from, const QString& to);
    RemoteResult Download(const QString& remotePath, const WriteFn& write,
                          const ProgressFn& progress);
    // The local file is replaced only once the whole file has arrived. A `Scratch` copy (a
    // working copy, whose original stays on the server) is not forced to the disk first.
    enum class LocalCopy { Kept, Scratch };
    RemoteResult DownloadToFile(const QString& remotePath, const QString& localPath,
                                const ProgressFn& progress, LocalCopy kind = LocalCopy::Kept);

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

    // While a Shield lives, a cancel no longer stops the session's operations at once: they may
    // go on until a deadline, `budgetMs` from now (or none), made short the moment a cancel
    // comes. Clean-ups, commands already sent, and the renames that put a sent file in place
    // run this way, so that a cancel never leaves them half done without a bound on how long
    // they take.
    class Shield {
    public:
        Shield(RemoteSession& session, int budgetMs);
        ~Shield();
        Shield(const Shield&) = delete;
        Shield& operator=(const Shield&) = delete;

    private:
        RemoteSession& m_session;
        bool m_wasShielded;
        QDeadlineTimer m_previousDeadline;
    };
    // For transports: whether the operation in progress must stop now (a cancel outside a
    // shield), and the shield's state. (On the session's own thread: the token is replaced
    // only there.)
    bool Cancelled() const { return m_token.IsCancelled(); }
    bool MustStop() const { return Cancelled() && !m_shielded; }
    bool Shielded() const { return m_shielded; }
    QDeadlineTimer& ShieldDeadline() { return m_shieldDeadline; }

protected:
    // Called (from any thread) when the current token is cancelled, to wake a wait. A
    // transport's destructor calls StopWaking first.
    virtual void Wake() {}
    void StopWaking();
    // Names may not reach a command holding CR, LF or NUL, nor an address holding any control
    // character: refused before anything is sent. Then the session is logged in if it was not.
    enum class NameUse { InCommand, InAddress };
    RemoteResult Begin(std::initializer_list<QStringView> names, NameUse use = NameUse::InCommand);
    // A send the server confirmed: its progress says the whole file.
    static void ReportWhole(const ProgressFn& progress, qint64 size, qint64 bytesPerSecond);
    // Progress of a download told as a share of `knownSize` (or -1) when the transfer itself
    // does not know the size.
    static ProgressFn WithKnownSize(const ProgressFn& progress, qint64 knownSize);

    RemoteSettings m_settings;
    Transcript m_transcript;

private:
    // The temporary file is complete and the rename onto the target was refused.
    RemoteResult PutInPlace(QIODevice& source, qint64 size, const QString& target,
                            const QString& partial, const ProgressFn& progress);
    // Deletes a file left by a failed operation, within a short time; a failure is ignored.
    // True when it is gone (or was never there).
    bool DiscardQuietly(const QString& path);
    // A send cut by the network: what a resume may take up.
    static bool IsCut(const RemoteResult& result);
    static constexpr int kResumeAttempts = 3;
    // Sends the rest of `source` to `partial` from the size the server kept, then checks the
    // file's size; `cut` is told again when nothing could be resumed.
    RemoteResult Resume(QIODevice& source, qint64 size, const QString& partial,
                        const ProgressFn& progress, const RemoteResult& cut);
    RemoteResult CheckResumedDownload(const QString& remotePath,
                                      QCryptographicHash::Algorithm algorithm,
                                      const QByteArray& received);
    bool Exists(const QString& path);

    mutable std::mutex m_tokenLock; // the token is replaced on the worker, read from anywhere
    CancelToken m_token;
    bool m_shielded = false;
    QDeadlineTimer m_shieldDeadline = QDeadlineTimer::Forever;
};

} // namespace kestrane

Q_DECLARE_METATYPE(kestrane::TransferProgress)
