// An upload run over several connections. Distant servers spend most of a small file's time
// answering commands; a few connections each taking the next file hide that wait. The run still
// reads as one: files start in the list's order, and their ends are journalled, told and given
// their addresses in that order, each once every file before it has ended.
#include "journal/ActivityLog.h"
#include "remote/RemoteSessionFactory.h"
#include "send/UploadJob.h"
#include "send/UploadRules.h"
#include "text/Formatting.h"

#include <QFile>
#include <condition_variable>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace kestrane {

namespace {

// What the connections share, under one lock.
struct Dispatch {
    std::mutex lock;
    std::condition_variable changed;
    int next = 0;      // the next file to start
    int limit = 0;     // files from here on are not started
    bool stop = false; // a file failed: no new file starts
    int working = 0;   // connections still taking files
    std::vector<std::optional<RemoteResult>> results;
    std::vector<qint64> moved; // bytes of each file in flight
    std::vector<qint64> rates; // and its pace
    qint64 endedBytes = 0;     // of the files ended but not yet told
    RateMeter rate;
};

} // namespace

bool UploadJob::SendInParallel(RemoteSession& session, LogBatch& log) {
    const int count = static_cast<int>(m_request.localPaths.size());
    std::vector<FileToSend> files;
    files.reserve(count);
    for (int index = 0; index < count; ++index)
        files.push_back(Prepare(index));

    Dispatch dispatch;
    dispatch.limit = count;
    dispatch.results.resize(count);
    dispatch.moved.assign(count, 0);
    dispatch.rates.assign(count, 0);
    // The folders come first, in the list's order, on the first connection: every file then
    // finds its folder, whichever connection takes it. A folder that cannot be made ends the
    // run at the first file that needed it.
    // Each folder is journalled just before the first file that needed it, as one connection
    // would have. A file that cannot be read is found now too: the run stops there, before any
    // later file reaches the site.
    RemoteResult stopReason;
    std::vector<QStringList> foldersOf(count);
    const auto journalFolders = [&](int index) {
        for (const QString& folder : std::exchange(foldersOf[index], {}))
            JournalFolder(log, folder);
    };
    for (const FileToSend& file : files) {
        if (!file.subfolder.isEmpty() && file.isFile)
            stopReason = EnsureFolders(session, file.subfolder, log, &foldersOf[file.index]);
        if (QFile local(file.localPath); stopReason.Ok() && !local.open(QIODevice::ReadOnly))
            stopReason = Unreadable(file.localPath, local.errorString());
        if (!stopReason.Ok()) {
            dispatch.limit = file.index;
            break;
        }
    }

    const auto tellProgress = [this, &dispatch, &files] {
        // Under the lock: what the window counts as done stays in step with the ends told.
        TransferProgress total;
        total.callBytesDone = dispatch.endedBytes;
        total.fileSize = dispatch.endedBytes;
        for (int index = 0; index < dispatch.next; ++index) {
            if (dispatch.results[index].has_value())
                continue;
            total.callBytesDone += dispatch.moved[index];
            total.bytesPerSecond += dispatch.rates[index];
            total.fileSize += files[index].length;
        }
        total.fileBytesDone = total.callBytesDone;
        total.percent = PercentOf(total.fileBytesDone, total.fileSize);
        Report report;
        report.progress = total;
        Tell(report);
    };
    const auto work = [&](RemoteSession& connection) {
        for (;;) {
            int index = 0;
            {
                std::lock_guard<std::mutex> locker(dispatch.lock);
                if (dispatch.stop || dispatch.next >= dispatch.limit || Token().IsCancelled())
                    break;
                index = dispatch.next++;
                TellFile(Report::Kind::Started, index); // in the list's order
            }
            const RemoteSession::ProgressFn progress = [&, index](const TransferProgress& step) {
                std::lock_guard<std::mutex> locker(dispatch.lock);
                dispatch.moved[index] = step.callBytesDone;
                dispatch.rates[index] = step.bytesPerSecond;
                tellProgress();
            };
            qint64 tookNs = 0;
            const RemoteResult result = SendOne(connection, files[index], progress, tookNs);
            std::lock_guard<std::mutex> locker(dispatch.lock);
            dispatch.moved[index] = 0;
            dispatch.rates[index] = 0;
            if (result.Ok()) {
                dispatch.endedBytes += files[index].length;
                dispatch.rate.Add(files[index].length, tookNs);
            } else {
                dispatch.stop = true;
            }
            dispatch.results[index] = result;
            dispatch.changed.notify_all();
        }
        std::lock_guard<std::mutex> locker(dispatch.lock);
        --dispatch.working;
        dispatch.changed.notify_all();
    };

    // The first connection is the run's own; the others log in beside it as they can. A server
    // that refuses more logins leaves the run to the connections it took.
    const int connections = std::min(m_request.profile.connections, dispatch.limit);
    dispatch.working = std::max(1, connections);
    const RemoteSettings settings = session.Settings();
    std::vector<std::thread> workers;
    workers.emplace_back([&] { work(session); });
    for (int extra = 1; extra < connections; ++extra) {
        workers.emplace_back([&] {
            const std::unique_ptr<RemoteSession> other = MakeRemoteSession(settings);
            other->UseCancelToken(Token());
            if (other->Connect().Ok())
                work(*other);
            else {
                std::lock_guard<std::mutex> locker(dispatch.lock);
                --dispatch.working;
                dispatch.changed.notify_all();
            }
            other->Disconnect();
        });
    }

    // Ends are told in the list's order as they become known; the journal is written a few
    // times a second meanwhile.
    bool allSent = true;
    int told = 0;
    for (;;) {
        std::optional<RemoteResult> result;
        {
            std::unique_lock<std::mutex> locker(dispatch.lock);
            dispatch.changed.wait_for(locker, std::chrono::milliseconds(200), [&] {
                return (told < count && dispatch.results[told].has_value()) ||
                       dispatch.working == 0;
            });
            if (told < count && dispatch.results[told].has_value()) {
                result = dispatch.results[told];
            } else if (dispatch.working == 0) {
                break; // no file left ended: the others never started
            }
        }
        log.FlushIfDue();
        if (!result)
            continue;
        const FileToSend& file = files[told];
        journalFolders(told);
        ++told;
        if (!allSent && !result->Ok()) {
            // Stopped with the run (a cancel, or the failure before it): nothing of it is left
            // on the server, and the journal already says why the run ended.
            TellFile(Report::Kind::Ended, file.index,
                     Token().IsCancelled() ? FileOutcome::Cancelled : FileOutcome::Failed);
            continue;
        }
        // Sent while the run went on: it is on the server, and journalled as such.
        log.Add(QString::fromUtf16(LogActionText::kSendStart), file.localPath,
                FormatSize(file.length));
        {
            // The end goes into the reports under the lock, so that no progress report can
            // count the file both as ended and as in flight.
            std::lock_guard<std::mutex> locker(dispatch.lock);
            if (result->Ok())
                dispatch.endedBytes -= file.length;
            LogEnd(log, file, *result);
        }
        allSent = allSent && result->Ok();
    }
    for (std::thread& worker : workers)
        worker.join();

    m_outcome.measuredRate = dispatch.rate.BytesPerSecond();
    if (told < count)
        journalFolders(told); // the folders made for the file the run stopped at
    if (told < count) {
        if (told == dispatch.limit && !stopReason.Ok() && allSent) {
            // The file the run stopped at fails with its reason.
            const FileToSend& file = files[told];
            TellFile(Report::Kind::Started, told);
            log.Add(QString::fromUtf16(LogActionText::kSendStart), file.localPath,
                    FormatSize(file.length));
            LogEnd(log, file, stopReason);
        } else if (Token().IsCancelled() && allSent) {
            log.Add(QString::fromUtf16(LogActionText::kCancelled), QString(), QString());
        }
        // Folders made for files that never started are on the server all the same.
        for (int index = told; index < count; ++index)
            journalFolders(index);
    }
    return allSent && told == count;
}

} // namespace kestrane
