#include "send/UploadJob.h"

#include "journal/ActivityLog.h"
#include "remote/RemoteNames.h"
#include "remote/RemoteResult.h"
#include "send/UploadRules.h"
#include "site/SiteCache.h"
#include "site/SiteChanges.h"
#include "text/Formatting.h"
#include "text/PathHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace kestrane {

UploadJob::UploadJob(UploadRequest request, QObject* parent)
    : RemoteJob(parent), m_request(std::move(request)) {
    qRegisterMetaType<kestrane::RunProgress>();
    m_modes = m_request.knownModes;
    m_foldersMet = m_request.knownFolders;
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
            emit stageChanged(report.stage);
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
    if (m_outcome.allSent && m_request.profile.verifyAddresses && !Token().IsCancelled()) {
        Report checking;
        checking.kind = Report::Kind::Stage;
        checking.stage = UploadStage::CheckingAddresses;
        Tell(checking);
        m_outcome.addressProblems = CheckPublishedFiles(m_published, Token());
        m_outcome.addressesChecked = !Token().IsCancelled();
    }
    if (!m_foldersMade.isEmpty()) {
        // The folders the run made join the memorised tree, as those made in the browser do.
        SiteBase base;
        base.subdomain = m_request.profile.subdomain;
        AddFoldersToSiteCache(SiteCachePath(m_request.profile), base, m_foldersMade);
    }
    return {};
}

int UploadJob::ModeOnServer(RemoteSession& session, const QString& serverPath) {
    const QString folder = ParentPath(serverPath, QLatin1Char('/'));
    auto known = m_modes.find(folder);
    if (known == m_modes.end()) {
        QHash<QString, int> modes;
        RemoteEntries entries;
        // A folder the run made holds nothing to keep.
        if (!m_foldersMade.contains(folder) &&
            session
                .List(folder.isEmpty() ? QStringLiteral("/") : folder, entries,
                      RemoteSession::EmptyListing::Accept)
                .Ok()) {
            for (const RemoteEntry& entry : std::as_const(entries)) {
                if (entry.kind == RemoteEntry::Kind::File && entry.mode >= 0)
                    modes.insert(entry.name, entry.mode);
            }
        }
        known = m_modes.insert(folder, modes);
    }
    return known->value(LastComponent(serverPath, QLatin1Char('/')), -1);
}

QString UploadJob::ServerPath(const QString& relative) const {
    QString path = RemotePathFor(m_request.profile, relative);
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/')); // no destination: the account's top folder
    return path;
}

void UploadJob::JournalFolder(LogBatch& log, const QString& path) {
    // The folder's line comes before its files' lines.
    log.Flush();
    LogAction(AccountLabel(m_request.profile), ParentPath(path, QLatin1Char('/')),
              QString::fromUtf16(SiteAction::kAddFolder), LastComponent(path, QLatin1Char('/')),
              QString());
}

RemoteResult UploadJob::EnsureFolders(RemoteSession& session, const QString& subfolder,
                                      LogBatch& log, QStringList* madeNow) {
    const QStringList parts = subfolder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString relative;
    for (const QString& part : parts) {
        relative += (relative.isEmpty() ? QString() : QStringLiteral("/")) + part;
        if (m_foldersMet.contains(relative))
            continue;
        const QString path = ServerPath(relative);
        RemoteResult made = session.MakeFolder(path);
        if (made.Ok()) {
            if (madeNow)
                madeNow->append(path);
            else
                JournalFolder(log, path);
            m_foldersMade.append(path);
        } else if (made.error == RemoteError::Cancelled || !session.IsFolder(path).Ok()) {
            if (made.error != RemoteError::Cancelled)
                made.message = QStringLiteral("Le dossier « %1 » n'a pas pu être créé sur le "
                                              "serveur.\n")
                                   .arg(VisibleName(path)) +
                               made.message;
            return made;
        }
        m_foldersMet.insert(relative);
    }
    return {};
}

void UploadJob::TellFile(Report::Kind kind, int index, FileOutcome outcome, qint64 length,
                         const QString& address) {
    Report report;
    report.kind = kind;
    report.index = index;
    report.outcome = outcome;
    report.length = length;
    report.address = address;
    Tell(report);
}

UploadJob::FileToSend UploadJob::Prepare(int index) const {
    FileToSend file;
    file.index = index;
    file.localPath = m_request.localPaths[index];
    const QFileInfo info(file.localPath);
    file.isFile = info.isFile();
    file.length = file.isFile ? info.size() : 0;
    file.name = LastComponent(file.localPath, LocalSeparator());
    if (m_request.correctNames)
        file.name = CorrectFileName(file.name);
    file.subfolder = m_request.subfolders.value(index);
    if (!file.subfolder.isEmpty())
        file.name = file.subfolder + QLatin1Char('/') + file.name;
    return file;
}

RemoteResult UploadJob::Unreadable(const QString& localPath, const QString& why) {
    return Failure(
        RemoteError::LocalFile,
        QStringLiteral("Le fichier « %1 » ne peut pas être lu : %2").arg(localPath, why));
}

RemoteResult UploadJob::SendOne(RemoteSession& session, const FileToSend& file,
                                const RemoteSession::ProgressFn& progress, qint64& tookNs) {
    // Every file goes under a temporary name and reaches its own only when complete, whether
    // or not the destination already has it: a failure never touches the version online. A
    // file that vanished or cannot be read fails before anything reaches the server.
    tookNs = 0;
    QFile local(file.localPath);
    if (!local.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Unreadable(file.localPath, local.errorString());
    QElapsedTimer took;
    took.start();
    const QString target = ServerPath(file.name);
    int mode = -1;
    {
        std::lock_guard<std::mutex> locker(m_modesLock);
        mode = ModeOnServer(session, target);
    }
    const RemoteResult result = session.Upload(local, local.size(), target, progress, mode);
    tookNs = took.nsecsElapsed();
    return result;
}

void UploadJob::LogEnd(LogBatch& log, const FileToSend& file, const RemoteResult& result) {
    if (result.Ok()) {
        log.Add(QString::fromUtf16(LogActionText::kSendEnd), QString(), QString());
        const QString address = PublicAddressFor(m_request.profile, file.name);
        m_published.append({address, file.length});
        TellFile(Report::Kind::Ended, file.index, FileOutcome::Sent, file.length, address);
        return;
    }
    if (result.error == RemoteError::Cancelled || Token().IsCancelled()) {
        log.Add(QString::fromUtf16(LogActionText::kCancelled), QString(), QString());
        TellFile(Report::Kind::Ended, file.index, FileOutcome::Cancelled);
        return;
    }
    // The reason goes with the entry: it may say where a version was kept.
    log.Add(QString::fromUtf16(LogActionText::kSendError), QString(), result.message);
    if (m_outcome.failure.isEmpty())
        m_outcome.failure = result.message;
    TellFile(Report::Kind::Ended, file.index, FileOutcome::Failed);
}

bool UploadJob::SendAll(RemoteSession& session) {
    const ConnectionProfile& profile = m_request.profile;
    // Entries are written a few times a second rather than twice per file; during a long file,
    // its progress reports write them.
    LogBatch log(AccountLabel(profile), profile.destination);
    if (profile.connections > 1 && m_request.localPaths.size() > 1)
        return SendInParallel(session, log);
    const RemoteSession::ProgressFn progress = [this, &log](const TransferProgress& step) {
        log.FlushIfDue();
        Report report;
        report.progress = step;
        Tell(report);
    };
    // The rate kept for estimates is what servers achieved: the bytes of the files sent over
    // the time each took up to its final reply, counting only files long enough to time.
    RateMeter rate;
    for (int index = 0; index < m_request.localPaths.size(); ++index) {
        if (Token().IsCancelled()) {
            log.Add(QString::fromUtf16(LogActionText::kCancelled), QString(), QString());
            return false; // cancelled between two files: the next is not started
        }
        const FileToSend file = Prepare(index);
        TellFile(Report::Kind::Started, index);
        // The folders it goes to come first, each journalled before the file.
        RemoteResult result;
        if (!file.subfolder.isEmpty() && file.isFile)
            result = EnsureFolders(session, file.subfolder, log);
        log.Add(QString::fromUtf16(LogActionText::kSendStart), file.localPath,
                FormatSize(file.length));
        if (result.Ok()) {
            qint64 tookNs = 0;
            result = SendOne(session, file, progress, tookNs);
            if (result.Ok())
                rate.Add(file.length, tookNs);
            m_outcome.measuredRate = rate.BytesPerSecond();
        }
        LogEnd(log, file, result);
        if (!result.Ok())
            return false;
    }
    return true; // a cancel that came as the last file completed is in the outcome
}

} // namespace kestrane
