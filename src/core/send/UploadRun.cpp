#include "send/UploadRun.h"

#include "ftp/FtpControl.h"
#include "journal/ActivityLog.h"
#include "send/UploadRules.h"
#include "settings/Formatting.h"
#include "settings/PathHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace kestrane {

UploadRun::UploadRun(FtpControl& control, const ConnectionProfile& profile, bool correctNames,
                     QObject* parent)
    : QObject(parent), m_control(control), m_profile(profile), m_correctNames(correctNames) {
    qRegisterMetaType<kestrane::RunProgress>();
}

void UploadRun::Tell(const Report& report) {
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
    if (delay == 0) {
        QMetaObject::invokeMethod(this, &UploadRun::ReadReports, Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, delay] { QTimer::singleShot(delay, this, &UploadRun::ReadReports); },
        Qt::QueuedConnection);
}

void UploadRun::ReadReports() {
    QList<Report> reports;
    {
        QMutexLocker locker(&m_reportLock);
        reports.swap(m_reports);
        m_readPosted = false;
        m_sinceRead.start();
    }
    for (const Report& report : std::as_const(reports)) {
        switch (report.kind) {
        case Report::Kind::Started:
            emit fileStarted(report.index);
            break;
        case Report::Kind::Ended:
            FileEnded(report.index, report.outcome, report.length, report.address);
            break;
        case Report::Kind::Progress:
            OnProgress(report.progress);
            break;
        }
    }
}

void UploadRun::Cancel() {
    // Seen by the worker between files; the control ends the transfer in progress.
    m_cancel = true;
    m_control.Abort();
}

void UploadRun::OnProgress(const TransferProgress& progress) {
    RunProgress run;
    run.file = progress;
    run.runTotal = m_total;
    run.runBytesDone = m_completed + progress.callBytesDone;
    run.runPercent = PercentOf(run.runBytesDone, m_total);
    if (progress.bytesPerSecond > 0)
        m_rate = progress.bytesPerSecond;
    const qint64 elapsed = (m_clock.elapsed() + 500) / 1000;
    run.remainingSeconds = RemainingSeconds(run.runBytesDone, m_total, elapsed);
    emit progressed(run);
}

void UploadRun::FileEnded(int index, FileOutcome outcome, qint64 length, const QString& address) {
    if (outcome == FileOutcome::Sent) {
        m_addresses.append(address);
        m_completed += length;
    }
    emit fileDone(index, outcome);
}

bool UploadRun::SendFiles(const QStringList& localPaths, qint64 totalSize) {
    m_completed = 0;
    m_total = totalSize;
    m_cancel = false;
    m_failure.clear();
    m_addresses.clear();
    m_clock.start();
    const QString account = AccountLabel(m_profile);
    const ConnectionProfile profile = m_profile;
    const bool correctNames = m_correctNames;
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

    // The whole loop runs on the connection's worker, one file after the other, without a
    // round trip to this thread between files.
    bool allSent = true;
    m_control.Run([&](FtpSession& session) {
        // Entries are written a few times a second rather than twice per file; during a long
        // file, its progress reports write them.
        LogBatch log(account, profile.destination);
        const FtpSession::ProgressFn progress = [this, &log](const TransferProgress& step) {
            log.FlushIfDue();
            Report report;
            report.progress = step;
            Tell(report);
        };
        for (int index = 0; index < localPaths.size(); ++index) {
            const QString& localPath = localPaths[index];
            tell(Report::Kind::Started, index);
            const QFileInfo info(localPath);
            const qint64 length = info.isFile() ? info.size() : 0;
            log.Add(QString::fromUtf16(LogActionText::kSendStart), localPath, FormatSize(length));
            QString name = LastComponent(localPath, LocalSeparator());
            if (correctNames)
                name = CorrectFileName(name);
            // Every file goes under a temporary name and reaches its own only when complete,
            // whether or not the destination already has it: a failure never touches the
            // version online. A file that vanished or cannot be read fails before anything
            // reaches the server.
            QFile local(localPath);
            FtpResult result;
            if (local.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
                result =
                    session.Upload(local, local.size(), RemotePathFor(profile, name), progress);
            } else {
                result = {FtpError::kLocalFile, 0,
                          QStringLiteral("Le fichier « %1 » ne peut pas être lu : %2")
                              .arg(localPath, local.errorString())};
            }

            if (result.Ok()) {
                log.Add(QString::fromUtf16(LogActionText::kSendEnd), QString(), QString());
                const QString address = PublicAddressFor(profile, name);
                tell(Report::Kind::Ended, index, FileOutcome::Sent, length, address);
                if (!m_cancel)
                    continue;
                // Cancelled just as a file was complete: it stays sent, and the run stops here.
                allSent = index + 1 == localPaths.size();
                if (!allSent)
                    log.Add(QString::fromUtf16(LogActionText::kCancelled), QString(), QString());
                return result;
            }
            const FileOutcome outcome = m_cancel ? FileOutcome::Cancelled : FileOutcome::Failed;
            if (m_cancel) {
                log.Add(QString::fromUtf16(LogActionText::kCancelled), QString(), QString());
            } else {
                // The reason goes with the entry: it may say where a version was kept.
                log.Add(QString::fromUtf16(LogActionText::kSendError), QString(), result.message);
                m_failure = result.message;
            }
            tell(Report::Kind::Ended, index, outcome);
            allSent = false;
            return result;
        }
        return FtpResult{};
    });
    ReadReports(); // what the worker told last
    return allSent;
}

} // namespace kestrane
