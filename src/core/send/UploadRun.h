#pragma once

#include "ftp/FtpSession.h"
#include "profiles/ConnectionProfile.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <atomic>

namespace kestrane {

class FtpControl;

// What became of one file of a run.
enum class FileOutcome { Sent, Failed, Cancelled };

// Where a run stands, for the progress bars and labels.
struct RunProgress {
    qint64 runBytesDone = 0;
    qint64 runTotal = 0;
    int runPercent = 0;
    TransferProgress file;
    qint64 remainingSeconds = -1; // -1 while unknown
};

// Sends files one after the other, in order, over a connected FtpControl into the profile's
// destination, stopping at the first failure or cancel, and records each step in the activity
// log. Each file goes under a temporary name beside its target and is renamed onto it only once
// complete, so a failed or cancelled send never destroys the version already on the site.
class UploadRun : public QObject {
    Q_OBJECT
public:
    UploadRun(FtpControl& control, const ConnectionProfile& profile, bool correctNames,
              QObject* parent = nullptr);

    // `totalSize` is what the run's percentage counts against. True when every file was sent.
    bool SendFiles(const QStringList& localPaths, qint64 totalSize);
    void Cancel();
    bool CancelRequested() const { return m_cancel; }

    // Public addresses of the files sent, in order.
    const QStringList& Addresses() const { return m_addresses; }
    // The last throughput above zero seen during the run; 0 if none.
    qint64 MeasuredRate() const { return m_rate; }
    // Why the file that failed did, in French; empty after a complete or cancelled run.
    QString Failure() const { return m_failure; }

signals:
    void fileStarted(int index);
    void fileDone(int index, kestrane::FileOutcome outcome);
    void progressed(const kestrane::RunProgress& progress);

private:
    // What the worker tells this thread, in order.
    struct Report {
        enum class Kind { Started, Ended, Progress } kind = Kind::Progress;
        int index = 0;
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
    void FileEnded(int index, FileOutcome outcome, qint64 length, const QString& address);

    static constexpr qint64 kReadEveryMs = 40;
    QMutex m_reportLock;
    QList<Report> m_reports;
    bool m_readPosted = false;
    QElapsedTimer m_sinceRead;

    FtpControl& m_control;
    ConnectionProfile m_profile;
    bool m_correctNames = false;
    std::atomic<bool> m_cancel{false};
    qint64 m_completed = 0;
    qint64 m_total = 0;
    qint64 m_rate = 0;
    QElapsedTimer m_clock;
    QStringList m_addresses;
    QString m_failure; // written by the worker, read once the run has returned
};

} // namespace kestrane

Q_DECLARE_METATYPE(kestrane::RunProgress)
