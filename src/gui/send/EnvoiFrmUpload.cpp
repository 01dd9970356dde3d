// The upload run from the main window: it starts the run's job and shows what the job reports
// (status texts, progress, rows sent or failed), then the public addresses afterwards.
#include "app/AppPaths.h"
#include "journal/JournalFrm.h"
#include "profiles/ConnectionProfile.h"
#include "profiles/PasswordGate.h"
#include "remote/InternetSession.h"
#include "send/EnvoiFrm.h"
#include "send/SendListModel.h"
#include "send/SendListView.h"
#include "send/UploadRules.h"
#include "settings/Settings.h"
#include "text/Formatting.h"
#include "ui/MessageBox.h"
#include "ui/TrustQuestion.h"
#include "ui_EnvoiFrm.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

namespace kestrane {

// The message has no timeout: it stays until the next SetStatus, and an empty text clears it.
void EnvoiFrm::SetStatus(const QString& text) {
    statusBar()->showMessage(text);
}

// Also the entry point of a run started again after a certificate is trusted, queued from
// RunEnded.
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
    // A password kept nowhere, or in the keyring, is at hand before the run starts.
    WithPassword(this, CurrentProfile(), [this] { StartSending(); });
}

// The send state is set before anything else, so a second call waiting on the keyring returns at
// once.
void EnvoiFrm::StartSending() {
    if (m_sendState == SendState::Sending)
        return; // asked twice while the keyring answered
    m_sendState = SendState::Sending;
    SetIdle(false);
    // Chosen by row count: 1 row gives "du fichier", 3 rows give "des fichiers", and an empty list
    // also gives "du fichier"; the status texts of the run use it.
    m_runWord =
        m_model->rowCount() > 1 ? QStringLiteral("des fichiers") : QStringLiteral("du fichier");
    SetStatus(QStringLiteral("Connection à internet ..."));
    if (!InternetAvailable()) {
        SetStatus(QStringLiteral("Connection à internet impossible."));
        // No job is made here, so RunEnded does not run for this attempt.
        RemoveItems(true);
        return;
    }
    SetStatus(QStringLiteral("Connection au site ..."));
    SendFiles();
}

// The handlers below use the job's row numbers directly as model rows, which is why paths and
// subfolders are appended in row order, one pair per row.
void EnvoiFrm::SendFiles() {
    m_progressLabels[0]->clear();
    m_progressLabels[1]->setText(QStringLiteral("N/A"));
    m_progressLabels[2]->setText(QStringLiteral("N/A"));
    m_addresses.clear();

    UploadRequest request;
    request.profile = CurrentProfile();
    request.totalSize = m_model->Queue().TotalSize();
    request.correctNames = m_options.Get(Option::AutoCorrect);
    for (int row = 0; row < m_model->rowCount(); ++row) {
        request.localPaths.append(m_model->Queue().At(row).FullPath());
        request.subfolders.append(m_model->Queue().At(row).subfolder);
    }

    // m_job owns the job; the destructor resets it only after the browser is gone, and ShutDown
    // cancels it and waits for it.
    m_job = std::make_unique<UploadJob>(request);
    UploadJob* job = m_job.get();
    connect(job, &UploadJob::stageChanged, this, [this](UploadStage stage) {
        SetStatus(stage == UploadStage::CheckingAddresses
                      ? QStringLiteral("Vérification des adresses publiques ...")
                      : QStringLiteral("Envoi ") + m_runWord + QStringLiteral(" en cours ..."));
    });
    connect(job, &UploadJob::fileStarted, this, [this](int row) {
        m_ui->ListFtp->scrollTo(m_model->index(row, 0));
        m_model->SetIcon(row, SendIcon::Sending);
    });
    connect(job, &UploadJob::fileDone, this, [this](int row, FileOutcome outcome) {
        if (outcome == FileOutcome::Sent) {
            m_model->SetIcon(row, SendIcon::Sent);
            m_model->SetSent(row, true);
        } else if (outcome == FileOutcome::Failed) {
            m_model->SetIcon(row, SendIcon::Failed);
        }
    });
    connect(job, &UploadJob::progressed, this, &EnvoiFrm::ShowProgress);
    connect(job, &RemoteJob::finished, this, &EnvoiFrm::RunEnded);
    m_xFtp.SetSettings(SettingsOf(request.profile));
    m_xFtp.Start(job);
}

// Everything needed is read from the job before it is released, because it is deleted later from
// the event loop.
void EnvoiFrm::RunEnded() {
    const UploadOutcome outcome = m_job->Outcome();
    const QString exchange = m_job->TranscriptText();
    const RemoteResult login = m_job->Result();
    bool again = false;             // a certificate trusted just now: the run starts again
    m_job.release()->deleteLater(); // it is emitting the signal that brought us here
    // A run cancelled after every file was sent is still not complete: it takes the "Erreur ou
    // Annulation" branch, with no message box.
    const bool complete = outcome.connected && outcome.allSent && !outcome.cancelled;
    setWindowTitle(NormalCaption()); // the progress caption goes before any message
    if (complete && outcome.addressesChecked && !outcome.addressProblems.isEmpty()) {
        SetStatus(QStringLiteral("Envoi terminé ; des adresses publiques ne répondent pas."));
        CenteredMessageBox(this, AddressProblemsText(outcome.addressProblems),
                           MsgStyle::kExclamation, windowTitle());
    } else if (complete) {
        SetStatus(outcome.addressesChecked
                      ? QStringLiteral("Envoi terminé ; adresses publiques vérifiées.")
                      : QStringLiteral("Envoi terminé."));
    } else if (outcome.connected || outcome.cancelled) {
        SetStatus(QStringLiteral("Erreur ou Annulation pendant l'envoi ") + m_runWord +
                  QLatin1Char('.'));
        if (!outcome.cancelled && !outcome.failure.isEmpty())
            CenteredMessageBox(
                this, QStringLiteral("Erreur pendant l'envoi du fichier :\n\n") + outcome.failure,
                MsgStyle::kExclamation, windowTitle(), exchange);
    } else if (IsTrustQuestion(login)) {
        SetStatus(QStringLiteral("Connection au site impossible."));
        again = AskTrust(this, SettingsOf(CurrentProfile()), login);
    } else {
        SetStatus(QStringLiteral("Connection au site impossible."));
        if (login.error == RemoteError::LoginRefused)
            ForgetRefusedPassword(CurrentProfile());
        CenteredMessageBox(
            this, QStringLiteral("Connection au site impossible:\n\n") + outcome.connectResponse,
            MsgStyle::kExclamation,
            QStringLiteral("Connexion au Site - ") + CurrentProfile().server, exchange);
    }
    // The addresses are kept whatever the outcome, for the copy command.
    m_addresses = outcome.addresses;
    // A run that measured no rate keeps the previous one, which SaveThroughput then writes again
    // if it is above zero.
    if (outcome.measuredRate > 0)
        m_measuredRate = outcome.measuredRate;
    SaveThroughput(m_measuredRate);
    RemoveItems(true);
    // The clipboard and "AutoClose" follow a complete run only: a person who pressed
    // "Annuler" never sees the window close by itself.
    if (complete) {
        CopyAddresses(false);
        if (m_options.Get(Option::AutoClose))
            close();
    }
    // m_closeAfterRun comes from closeEvent during a send; closing wins over a new run, which is
    // queued so that it starts only after this handler has returned.
    if (m_closeAfterRun)
        close();
    else if (again)
        QTimer::singleShot(0, this, &EnvoiFrm::SendList);
}

// Label 0 shows the run's share, 1 the remaining time, 2 the rate and 3 the current file's share.
void EnvoiFrm::ShowProgress(const RunProgress& progress) {
    SetProgressBar(m_totalBar, progress.runPercent);
    m_progressLabels[0]->setText(
        ShareText(progress.runPercent, progress.runBytesDone, progress.runTotal));
    setWindowTitle(RunCaption(progress.runPercent));
    const TransferProgress& file = progress.file;
    SetProgressBar(m_fileBar, file.percent);
    m_progressLabels[3]->setText(ShareText(file.percent, file.fileBytesDone, file.fileSize));
    m_progressLabels[2]->setText(RateText(file.bytesPerSecond));
    // A negative estimate means none yet: label 1 keeps its previous text, which is "N/A" at the
    // start of a run.
    if (progress.remainingSeconds >= 0)
        m_progressLabels[1]->setText(FormatDuration(progress.remainingSeconds, false));
}

// Only asks the job to stop; the window is brought back when the job's finished signal reaches
// RunEnded. Without a job, only the status changes.
void EnvoiFrm::CancelSend() {
    SetStatus(QStringLiteral("Annulation en cours ..."));
    if (m_job)
        m_job->Cancel();
}

void EnvoiFrm::SaveThroughput(qint64 bytesPerSecond) {
    if (bytesPerSecond <= 0)
        return;
    m_debitStd = bytesPerSecond;
    WriteStandardRate(bytesPerSecond);
}

// Only the button is stopped by an empty list; the copy after a complete run clears the clipboard
// and writes whatever ClipboardText gives for the addresses kept.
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
