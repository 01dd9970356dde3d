#pragma once

#include "profiles/ConnectionProfile.h"
#include "remote/RemoteJob.h"
#include "send/AddressCheck.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QStringList>
#include <mutex>

namespace kestrane {

class LogBatch;

// What an upload run sends, and where.
struct UploadRequest {
    ConnectionProfile profile; // subdomain, destination and public address of the files
    QStringList localPaths;
    // Per file, the folder below the destination it goes to ("site/css"); missing or empty: the
    // destination itself.
    QStringList subfolders;
    qint64 totalSize = 0; // what the run's percentage counts against
    bool correctNames = false;
    // Server folders read already (a synchronisation's listing), without a final "/": the
    // permission bits of their files, which the run then need not read again.
    QHash<QString, QHash<QString, int>> knownModes;
    // Subfolders below the destination ("site/css") known to exist: the run does not make them.
    QSet<QString> knownFolders;
};

// What became of one file of a run.
enum class FileOutcome { Sent, Failed, Cancelled };

// Where a run stands.
enum class UploadStage { Connecting, Sending, CheckingAddresses };

// Where a run stands, for the progress bars and labels.
struct RunProgress {
    qint64 runBytesDone = 0;
    qint64 runTotal = 0;
    int runPercent = 0;
    TransferProgress file;
    qint64 remainingSeconds = -1; // -1 while unknown
};

// What a run did, once it has finished.
struct UploadOutcome {
    bool connected = false;  // the login succeeded
    bool cancelled = false;  // the user cancelled, whenever it was
    bool allSent = false;    // every file reached its place (a cancel may have come as the
                             // last one completed: `cancelled` says so)
    QString connectResponse; // the server's reply when the login failed
    QStringList addresses;   // public addresses of the files sent, in order
    qint64 measuredRate = 0; // what the servers achieved (RateMeter); 0 when nothing was timed
    QString failure;         // why the file that failed did, in French
    // With the profile's check: the public addresses asked once every file was sent, and
    // those that did not answer as they should.
    bool addressesChecked = false;
    QList<AddressProblem> addressProblems;
};

// The whole upload run as one job: it logs in with the connection's settings, sends the files
// one after the other, in order, into the profile's destination, stopping at the first failure
// or cancel, records each step in the activity log, and logs out. Each file goes under a hidden
// temporary name beside its target and reaches its own name only once complete, so a failed or
// cancelled send never touches the version already on the site.
class UploadJob : public RemoteJob {
    Q_OBJECT
public:
    explicit UploadJob(UploadRequest request, QObject* parent = nullptr);
    ~UploadJob() override { Stop(); }

    const UploadRequest& Request() const { return m_request; }
    // Valid once `finished` was emitted.
    const UploadOutcome& Outcome() const { return m_outcome; }

signals:
    void stageChanged(kestrane::UploadStage stage);
    void fileStarted(int index);
    void fileDone(int index, kestrane::FileOutcome outcome);
    void progressed(const kestrane::RunProgress& progress);

protected:
    RemoteResult Run(RemoteSession& session) override;
    void BeforeFinished() override;

private:
    // What the worker tells this thread, in order.
    struct Report {
        enum class Kind { Stage, Started, Ended, Progress } kind = Kind::Progress;
        int index = 0;
        UploadStage stage = UploadStage::Sending;
        FileOutcome outcome = FileOutcome::Sent;
        qint64 length = 0;
        QString address;
        TransferProgress progress;
    };
    // Called on the worker: queues a report, waking this thread only when it is not already
    // due to read the queue.
    void Tell(const Report& report);
    // On this thread: handles the queued reports in order.
    void ReadReports();
    void OnProgress(const TransferProgress& progress);
    // On the worker: sends the files; false when one failed or a cancel stopped the run.
    bool SendAll(RemoteSession& session);
    // The same over up to the profile's number of connections, the first being `session`:
    // each connection takes the next file of the list as it becomes free, and what they did is
    // journalled and told in the list's order, as if sent one after the other.
    bool SendInParallel(RemoteSession& session, LogBatch& log);

    // One file of the list, as the run names it on the server.
    struct FileToSend {
        int index = 0;
        QString localPath;
        QString name;      // below the destination, its subfolder included
        QString subfolder; // "site/css", or empty
        qint64 length = 0;
        bool isFile = false;
    };
    FileToSend Prepare(int index) const;
    // Sends one file whose folders exist (any thread, each with its own session); `tookNs` is
    // the time it took up to the server's last reply.
    RemoteResult SendOne(RemoteSession& session, const FileToSend& file,
                         const RemoteSession::ProgressFn& progress, qint64& tookNs);
    static RemoteResult Unreadable(const QString& localPath, const QString& why);
    // The file's end: journalled, told, and its address kept when it was sent.
    void LogEnd(LogBatch& log, const FileToSend& file, const RemoteResult& result);
    void TellFile(Report::Kind kind, int index, FileOutcome outcome = FileOutcome::Sent,
                  qint64 length = 0, const QString& address = {});
    // Makes the folders of `subfolder` below the destination that the run has not met yet,
    // each journalled once made, or put in `madeNow` for the caller to journal in its turn.
    RemoteResult EnsureFolders(RemoteSession& session, const QString& subfolder, LogBatch& log,
                               QStringList* madeNow = nullptr);
    void JournalFolder(LogBatch& log, const QString& path);
    // The server path of a file or folder below the destination.
    QString ServerPath(const QString& relative) const;

    QList<PublishedFile> m_published; // the files sent and their addresses (worker)
    // The permission bits of the files already in each folder the run sends into, read once
    // per folder so that a replaced file keeps its own (worker).
    int ModeOnServer(RemoteSession& session, const QString& serverPath);
    QHash<QString, QHash<QString, int>> m_modes;
    std::mutex m_modesLock;     // the connections of a parallel run share what they learnt
    QSet<QString> m_foldersMet; // subfolders known to exist (worker)
    QStringList m_foldersMade;  // server paths of the folders the run made (worker)

    const UploadRequest m_request;
    UploadOutcome m_outcome; // the worker writes the run's part, this thread the rest

    static constexpr qint64 kReadEveryMs = 40;
    QMutex m_reportLock;
    QList<Report> m_reports;
    bool m_readPosted = false;
    QElapsedTimer m_sinceRead;

    // This thread's view of the run.
    qint64 m_completed = 0;
    QElapsedTimer m_clock;
};

} // namespace kestrane

Q_DECLARE_METATYPE(kestrane::RunProgress)
