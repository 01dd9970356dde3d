// The upload run from the main window: connection, the files one by one with their progress,
// the status texts, and the public addresses afterwards.
#include "app/AppPaths.h"
#include "ftp/InternetSession.h"
#include "journal/JournalFrm.h"
#include "profiles/ConnectionProfile.h"
#include "send/EnvoiFrm.h"
#include "send/SendListModel.h"
#include "send/SendListView.h"
#include "send/UploadRules.h"
#include "settings/Formatting.h"
#include "settings/Settings.h"
#include "ui/MessageBox.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QStatusBar>

namespace kestrane {

void EnvoiFrm::SetStatus(const QString& text) {
    statusBar()->showMessage(text);
}

void EnvoiFrm::SendList() {
    m_timer1.stop();
    // The last file given to the window must still be there (an empty one lets the run go on).
    if (!m_lastFile.isEmpty() && !QFileInfo(m_lastFile).isFile()) {
        CenteredMessageBox(this,
                           QStringLiteral("Le Fichier '") + m_lastFile +
                               QStringLiteral("' est introuvable !"),
                           MsgStyle::kInformation, windowTitle());
        return;
    }
    m_sendState = SendState::Sending;
    m_cancelRequested = false;
    SetIdle(false);

    InternetSession internet;
    SetStatus(QStringLiteral("Connection à internet ..."));
    if (!internet.OpenInternet()) {
        SetStatus(QStringLiteral("Connection à internet impossible."));
    } else {
        SetStatus(QStringLiteral("Connection au site ..."));
        if (ConnectFTP(m_xFtp)) {
            const QString word = m_model->rowCount() > 1 ? QStringLiteral("des fichiers")
                                                         : QStringLiteral("du fichier");
            SetStatus(QStringLiteral("Envoi ") + word + QStringLiteral(" en cours ..."));
            if (SendFiles()) {
                SetStatus(QStringLiteral("Envoi terminé."));
                m_sendState = SendState::Empty;
            } else {
                SetStatus(QStringLiteral("Erreur ou Annulation pendant l'envoi ") + word +
                          QLatin1Char('.'));
                if (!m_runFailure.isEmpty())
                    CenteredMessageBox(this,
                                       QStringLiteral("Erreur pendant l'envoi du fichier :\n\n") +
                                           m_runFailure,
                                       MsgStyle::kExclamation, windowTitle());
            }
        } else if (m_cancelRequested) {
            SetStatus(QStringLiteral("Erreur ou Annulation pendant l'envoi."));
        } else {
            SetStatus(QStringLiteral("Connection au site impossible."));
            CenteredMessageBox(
                this, QStringLiteral("Connection au site impossible:\n\n") + m_xFtp.LastResponse(),
                MsgStyle::kExclamation,
                QStringLiteral("Connexion au Site - ") + CurrentProfile().server);
        }
        DisConnectFTP(m_xFtp);
        internet.CloseInternet();
    }
    RemoveItems(true);
    if (m_closeAfterRun)
        close();
}

bool EnvoiFrm::SendFiles() {
    m_progressLabels[0]->clear();
    m_progressLabels[1]->setText(QStringLiteral("N/A"));
    m_progressLabels[2]->setText(QStringLiteral("N/A"));
    m_addresses.clear();
    m_runFailure.clear();

    QStringList paths;
    for (int row = 0; row < m_model->rowCount(); ++row)
        paths.append(m_model->Queue().At(row).FullPath());

    UploadRun run(m_xFtp, CurrentProfile(), m_autoCorrect);
    m_run = &run;
    connect(&run, &UploadRun::fileStarted, this, [this](int row) {
        m_list->scrollTo(m_model->index(row, 0));
        m_model->SetIcon(row, SendIcon::Sending);
    });
    connect(&run, &UploadRun::fileDone, this, [this](int row, FileOutcome outcome) {
        if (outcome == FileOutcome::Sent) {
            m_model->SetIcon(row, SendIcon::Sent);
            m_model->SetSent(row, true);
        } else if (outcome == FileOutcome::Failed) {
            m_model->SetIcon(row, SendIcon::Failed);
        }
    });
    connect(&run, &UploadRun::progressed, this, &EnvoiFrm::ShowProgress);
    const bool allSent = run.SendFiles(paths, m_model->Queue().TotalSize());
    m_run = nullptr;

    m_addresses = run.Addresses();
    m_runFailure = run.Failure();
    if (run.MeasuredRate() > 0)
        m_measuredRate = run.MeasuredRate();
    setWindowTitle(NormalCaption());
    SaveThroughput(m_measuredRate);
    return allSent;
}

void EnvoiFrm::ShowProgress(const RunProgress& progress) {
    SetProgressBar(m_totalBar, progress.runPercent);
    m_progressLabels[0]->setText(
        ShareText(progress.runPercent, progress.runBytesDone, progress.runTotal));
    setWindowTitle(RunCaption(progress.runPercent));
    const TransferProgress& file = progress.file;
    SetProgressBar(m_fileBar, file.percent);
    m_progressLabels[3]->setText(ShareText(file.percent, file.fileBytesDone, file.fileSize));
    m_progressLabels[2]->setText(RateText(file.bytesPerSecond));
    if (progress.remainingSeconds >= 0)
        m_progressLabels[1]->setText(FormatDuration(progress.remainingSeconds, false));
}

void EnvoiFrm::CancelSend() {
    SetStatus(QStringLiteral("Annulation en cours ..."));
    m_cancelRequested = true;
    if (m_run)
        m_run->Cancel();
    else
        m_xFtp.Abort(); // still connecting
}

void EnvoiFrm::SaveThroughput(qint64 bytesPerSecond) {
    if (bytesPerSecond <= 0)
        return;
    m_debitStd = bytesPerSecond;
    WriteIntSetting(StandardProfileName(), QStringLiteral("DebitStd"), bytesPerSecond);
}

void EnvoiFrm::CopyAddresses(bool fromButton) {
    if (fromButton && m_addresses.isEmpty()) {
        CenteredMessageBox(this, QStringLiteral("Le nom du fichier à envoyer n'est pas précisé !"),
                           MsgStyle::kInformation, QStringLiteral("Copie dans le presse-papiers"));
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(ClipboardText(m_addresses));
}

void EnvoiFrm::ShowJournal() {
    JournalFrm journal(this);
    RunModal(&journal);
}

} // namespace kestrane
