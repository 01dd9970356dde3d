#include "send/UploadRun.h"

#include "ftp/FtpControl.h"
#include "journal/ActivityLog.h"
#include "send/UploadRules.h"
#include "settings/Formatting.h"
#include "settings/PathHelpers.h"

#include <QFile>
#include <QFileInfo>

namespace kestrane {

int SendFileSafely(FtpControl& control, const QString& localPath, const QString& remotePath) {
    const QString partial = PartialName(remotePath);
    int code = control.SendFile(localPath, partial);
    if (code != 0) {
        control.DeleteFile(partial);
        return code;
    }
    code = control.Rename(partial, remotePath);
    if (code != 0) {
        // Some servers will not rename onto an existing file.
        control.DeleteFile(remotePath);
        code = control.Rename(partial, remotePath);
        if (code != 0)
            control.DeleteFile(partial);
    }
    return code;
}

UploadRun::UploadRun(FtpControl& control, const ConnectionProfile& profile, bool correctNames,
                     QObject* parent)
    : QObject(parent), m_control(control), m_profile(profile), m_correctNames(correctNames) {
    qRegisterMetaType<kestrane::RunProgress>();
    connect(&m_control, &FtpControl::progress, this, &UploadRun::OnProgress);
}

void UploadRun::Cancel() {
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

int UploadRun::SendOne(const QString& localPath, const QString& remotePath) {
    // A file that vanished or cannot be read fails here, before anything reaches the server.
    QFile local(localPath);
    if (!local.open(QIODevice::ReadOnly))
        return FtpError::kLocalFile;
    local.close();
    return SendFileSafely(m_control, localPath, remotePath);
}

bool UploadRun::SendFiles(const QStringList& localPaths, qint64 totalSize) {
    m_completed = 0;
    m_total = totalSize;
    m_cancel = false;
    m_addresses.clear();
    m_clock.start();
    const QString account = AccountLabel(m_profile);
    const QString& folder = m_profile.destination;
    for (int index = 0; index < localPaths.size(); ++index) {
        const QString& localPath = localPaths[index];
        emit fileStarted(index);
        const QFileInfo info(localPath);
        const qint64 length = info.isFile() ? info.size() : 0;
        LogAction(account, folder, QString::fromUtf16(LogActionText::kSendStart), localPath,
                  FormatSize(length));
        QString name = LastComponent(localPath, LocalSeparator());
        if (m_correctNames)
            name = CorrectFileName(name);
        const int code = SendOne(localPath, RemotePathFor(m_profile, name));

        if (code == 0) {
            m_addresses.append(PublicAddressFor(m_profile, name));
            m_completed += length;
            LogAction(account, folder, QString::fromUtf16(LogActionText::kSendEnd), QString(),
                      QString());
            emit fileDone(index, FileOutcome::Sent);
            if (!m_cancel)
                continue;
            // Cancelled just as the file was complete: it stays sent, and the run stops here.
            if (index + 1 < localPaths.size())
                LogAction(account, folder, QString::fromUtf16(LogActionText::kCancelled), QString(),
                          QString());
            return index + 1 == localPaths.size();
        }
        if (m_cancel) {
            LogAction(account, folder, QString::fromUtf16(LogActionText::kCancelled), QString(),
                      QString());
            emit fileDone(index, FileOutcome::Cancelled);
        } else {
            LogAction(account, folder, QString::fromUtf16(LogActionText::kSendError), QString(),
                      QString());
            emit fileDone(index, FileOutcome::Failed);
        }
        return false;
    }
    return true;
}

} // namespace kestrane
