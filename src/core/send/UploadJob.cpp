#include "send/UploadJob.h"

#include "journal/ActivityLog.h"
#include "remote/RemoteResult.h"
#include "send/UploadRules.h"
#include "text/Formatting.h"
#include "text/PathHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace kestrane {

UploadJob::UploadJob(UploadRequest request, QObject* parent)
    : RemoteJob(parent), m_request(std::move(request)) {
    qRegisterMetaType<kestrane::RunProgress>();
}

void UploadJob::Tell(const Report& report) {
    QMutexLocker locker(&m_reportLock);
    // Only the latest progress matters between two other reports.
    if (report.kind == Report::Kind::Progress && !m_reports.isEmpty() &&
        m_reports.last().kind == Report::Kind::Progress)
        m_reports.last() = report;
    else
        m_reports.append(report);
    if (m_readPosted)
        return;
    m_readPosted = true;
    // This thread reads at most every few hundredths of a second: a run of small files would
    // otherwise wake it for each file, taking the processor from the transfer.
    const qint64 sinceRead = m_sinceRead.isValid() ? m_sinceRead.elapsed() : kReadEveryMs;
    const int delay = static_cast<int>(std::max<qint64>(0, kReadEveryMs - sinceRead));
    QMetaObject::invokeMethod(
        this,
        [this, delay] {
            if (delay == 0)
                ReadReports();
            else
                QTimer::singleShot(delay, this, &UploadJob::ReadReports);
        },
        Qt::QueuedConnection);
}

void UploadJob::ReadReports() {
    QList<Report> reports;
    {
        QMutexLocker locker(&m_reportLock);
        reports.swap(m_reports);
        m_readPosted = false;
        m_sinceRead.start();
    }
    for (const Report& report : std::as_const(reports)) {
        switch (report.kind) {
        case Report::Kind::Stage:
            if (!m_clock.isValid())
                m_clock.start();
            emit stageChanged(UploadStage::Sending);
            break;
        case Report::Kind::Started:
            emit fileStarted(report.index);
            break;
        case Report::Kind::Ended:
            if (report.outcome == FileOutcome::Sent) {
                m_outcome.addresses.append(report.address);
                m_completed += report.length;
            }
            emit fileDone(report.index, report.outcome);
            break;
        case Report::Kind::Progress:
            OnProgress(report.progress);
            break;
        }
    }
}

void UploadJob::OnProgress(const TransferProgress& progress) {
    RunProgress run;
    run.file = progress;
    run.runTotal = m_request.totalSize;
    run.runBytesDone = m_completed + progress.callBytesDone;
    run.runPercent = PercentOf(run.runBytesDone, m_request.totalSize);
    const qint64 elapsed = m_clock.isValid() ? (m_clock.elapsed() + 500) / 1000 : 0;
    run.remainingSeconds = RemainingSeconds(run.runBytesDone, m_request.totalSize, elapsed);
    emit progressed(run);
}

void UploadJob::BeforeFinished() {
    ReadReports(); // what the worker told last comes before the end
    m_outcome.cancelled = IsCancelled();
}

RemoteResult UploadJob::Run(RemoteSession& session) {
    const RemoteResult login = session.Connect();
    m_outcome.connected = login.Ok();
    if (!login.Ok()) {
        m_outcome.connectResponse = ConnectionFailureDetail(session.LastResponse(), login.message);
        return login;
    }
    Report stage;
    stage.kind = Report::Kind::Stage;
    Tell(stage);
    m_outcome.allSent = SendAll(session);
    session.Disconnect();
    return {};
}

bool UploadJob::SendAll(RemoteSession& session) {
    const ConnectionProfile& profile = m_request.profile;
    const auto tell = [this](Report::Kind kind, int index, FileOutcome outcome = FileOutcome::Sent,
                             qint64 length = 0, const QString& address = {}) {
        Report report;
        report.kind = kind;
        report.index = index;
        report.outcome = outcome;
        report.length = length;
        report.address = address;
        Tell(report);
    };
    // Entries are written a few times a second rather than twice per file; during a long file,
    // its progress reports write them.
    LogBatch log(AccountLabel(profile), profile.destination);
    const RemoteSession::ProgressFn progress = [this, &log](const TransferProgress& step) {
        log.FlushIfDue();
        Report report;
        report.progress = step;
        Tell(report);
    };
    // The rate kept for estimates is what servers achieved: the bytes of the files sent over
    // the time each took up to its final reply, counting only files long enough to time.
    RateMeter rate;
    const QStringList& localPaths = m_request.localPaths;
    for (int index = 0; index < localPaths.size(); ++index) {
        if (Token().IsCancelled()) {
            log.Add(QString::fromUtf16(LogActionText::kCancelled), QString(), QString());
            return false; // cancelled between two files: the next is not started
        }
        const QString& localPath = localPaths[index];
        tell(Report::Kind::Started, index);
        const QFileInfo info(localPath);
        const qint64 length = info.isFile() ? info.size() : 0;
        log.Add(QString::fromUtf16(LogActionText::kSendStart), localPath, FormatSize(length));
        QString name = LastComponent(localPath, LocalSeparator());
        if (m_request.correctNames)
            name = CorrectFileName(name);
        // Every file goes under a temporary name and reaches its own only when complete,
        // whether or not the destination already has it: a failure never touches the version
        // online. A file that vanished or cannot be read fails before anything reaches the
        // server.
        QFile local(localPath);
        RemoteResult result;
        if (local.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            QElapsedTimer took;
            took.start();
            result = session.Upload(local, local.size(), RemotePathFor(profile, name), progress);
            if (result.Ok())
                rate.Add(local.size(), took.nsecsElapsed());
            m_outcome.measuredRate = rate.BytesPerSecond();
        } else {
            result = Failure(RemoteError::LocalFile,
                             QStringLiteral("Le fichier « %1 » ne peut pas être lu : %2")
                                 .arg(localPath, local.errorString()));
        }

        if (result.Ok()) {
            log.Add(QString::fromUtf16(LogActionText::kSendEnd), QString(), QString());
            tell(Report::Kind::Ended, index, FileOutcome::Sent, length,
                 PublicAddressFor(profile, name));
            continue;
        }
        const bool cancelled = Token().IsCancelled();
        if (cancelled) {
            log.Add(QString::fromUtf16(LogActionText::kCancelled), QString(), QString());
        } else {
            // The reason goes with the entry: it may say where a version was kept.
            log.Add(QString::fromUtf16(LogActionText::kSendError), QString(), result.message);
            m_outcome.failure = result.message;
        }
        tell(Report::Kind::Ended, index, cancelled ? FileOutcome::Cancelled : FileOutcome::Failed);
        return false;
    }
    return true; // a cancel that came as the last file completed is in the outcome
}

} // namespace kestrane
