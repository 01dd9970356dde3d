/*
 * Compares a local folder with a site folder and brings the site in step, one job at a time on the
 * dialog's own RemoteConnection. Compare runs a SyncPlanJob and ShowPlan keeps its result in
 * m_plan, together with m_target, the folders it was made for. Synchronise then runs an UploadJob,
 * and SendEnded moves on to DeleteOnlyOnServer when the delete box is ticked. Every run that
 * succeeds ends in Ended, which compares again and carries its status line over through
 * m_runStatus. m_job marks a running job. Watch and reject share m_closeWhenStopped to cancel, and
 * to close once the job has stopped.
 */
#include "sync/SyncFrm.h"

#include "profiles/PasswordGate.h"
#include "remote/FtpControl.h"
#include "remote/RemoteConnection.h"
#include "remote/RemoteNames.h"
#include "send/UploadRules.h"
#include "text/Formatting.h"
#include "ui/MessageBox.h"
#include "ui/TrustQuestion.h"
#include "ui/WindowLife.h"
#include "ui_SyncFrm.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <utility>

namespace kestrane {

namespace {

// Adds a bold top-level row for one part of the plan, with one child row per file showing its
// relative path, its size right-aligned, and its short date; the caller decides whether it is
// expanded.
QTreeWidgetItem* Group(QTreeWidget* tree, const QString& title, const QList<SyncFile>& files) {
    auto* group = new QTreeWidgetItem(tree, {title});
    QFont bold = group->font(0);
    bold.setBold(true);
    group->setFont(0, bold);
    for (const SyncFile& file : files) {
        auto* row = new QTreeWidgetItem(
            group, {file.relative, FormatSize(file.size), FormatDateTimeShort(file.modified)});
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    return group;
}

// Only counts above 1 take the plural, so 0 and 1 both read in the singular, as in "0 fichier".
QString Files(int count) {
    return QStringLiteral("%1 fichier").arg(count) + (count > 1 ? QStringLiteral("s") : QString());
}

// "2 fichiers envoyés", "1 fichier effacé".
QString FilesDone(int count, const QString& participle) {
    // The participle follows the same rule as the noun, so FilesDone(0, "effacé") stays singular
    // throughout.
    return Files(count) + u' ' + participle + (count > 1 ? QStringLiteral("s") : QString());
}

} // namespace

SyncFrm::SyncFrm(Opening opening, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<::Ui::SyncFrm>()), m_opening(std::move(opening)) {
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(windowTitle() + QStringLiteral(" - ") + AccountLabel(m_opening.profile));
    // A connection of its own lets comparisons and sends run without touching another window's
    // session.
    m_connection = new RemoteConnection(this);
    m_connection->SetSettings(SettingsOf(m_opening.profile));
    m_ui->DistantTxt->setText(m_opening.remoteFolder.isEmpty() ? QStringLiteral("/")
                                                               : m_opening.remoteFolder);
    // The path column takes the spare width, while size and date fit their contents.
    m_ui->PlanTree->header()->setStretchLastSection(false);
    m_ui->PlanTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_ui->PlanTree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_ui->PlanTree->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // The progress bar only shows while files are being sent.
    m_ui->Progress->setVisible(false);
    connect(m_ui->LocalBtn, &QToolButton::clicked, this, &SyncFrm::PickLocalFolder);
    connect(m_ui->ComparerBtn, &QPushButton::clicked, this, &SyncFrm::Compare);
    connect(m_ui->SyncBtn, &QPushButton::clicked, this, &SyncFrm::Synchronise);
    connect(m_ui->FermerBtn, &QPushButton::clicked, this, &SyncFrm::reject);
    // Ticking the delete box can enable Synchroniser for a plan that has only files to delete.
    connect(m_ui->SupprChk, &QCheckBox::toggled, this, &SyncFrm::UpdateSyncButton);
    // A plan is only good for the folders it was made for.
    connect(m_ui->LocalTxt, &QLineEdit::textEdited, this, &SyncFrm::ForgetPlan);
    connect(m_ui->DistantTxt, &QLineEdit::textEdited, this, &SyncFrm::ForgetPlan);
}

SyncFrm::~SyncFrm() {
    delete m_job; // cancels what runs and waits for it
}

void SyncFrm::PickLocalFolder() {
    auto* dialog = new QFileDialog(this, QStringLiteral("Dossier local à synchroniser"),
                                   m_ui->LocalTxt->text().isEmpty() ? QDir::homePath()
                                                                    : m_ui->LocalTxt->text());
    dialog->setObjectName(QStringLiteral("PickSyncFolderDialog"));
    // The dialog is not modal and deletes itself on close. setText does not emit textEdited, so
    // the selection handler must forget the plan itself.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("OK"));
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& folder) {
        m_ui->LocalTxt->setText(QDir::toNativeSeparators(folder));
        ForgetPlan();
    });
    dialog->open();
}

// Fills the whole target from the fields and the profile: an empty site folder becomes "/", the
// local folder must exist as a directory, and the site folder must pass IsCommandSafe.
bool SyncFrm::ReadTarget(SyncTarget& target) {
    target.profile = m_opening.profile;
    target.localFolder = m_ui->LocalTxt->text().trimmed();
    target.remoteFolder = m_ui->DistantTxt->text().trimmed();
    if (target.remoteFolder.isEmpty())
        target.remoteFolder = QStringLiteral("/");
    QString why;
    // An empty reason means both folders can be used; otherwise the reason is shown and the caller
    // does nothing.
    if (target.localFolder.isEmpty() || !QFileInfo(target.localFolder).isDir())
        why = QStringLiteral("Le dossier local « %1 » n'existe pas.").arg(target.localFolder);
    else if (!IsCommandSafe(target.remoteFolder))
        why = QStringLiteral("Le dossier du site contient un retour à la ligne.");
    if (why.isEmpty())
        return true;
    CenteredMessageBox(this, why, MsgStyle::kExclamation, windowTitle());
    return false;
}

void SyncFrm::Compare() {
    SyncTarget target;
    // A click while any job runs is ignored.
    if (m_job || !ReadTarget(target))
        return;
    // The old plan goes first, so a failed comparison leaves no stale plan and Synchroniser
    // disabled.
    ForgetPlan();
    SetBusy(true);
    m_ui->StatusLbl->setText(QStringLiteral("Comparaison des dossiers ..."));
    auto* job = m_connection->Launch(new SyncPlanJob(target), this);
    m_job = job;
    // target is copied into the handler, and m_target is set only on success, so the plan shown
    // always matches the folders it was compared for.
    WhenJobEnds(job, this, [this, target](SyncPlanJob& done, const RemoteResult& result) {
        m_job = nullptr;
        SetBusy(false);
        if (!result.Ok()) {
            // When the person accepts the server's identity, Compare starts over, reading the
            // fields again; when they refuse, nothing more is shown.
            if (IsTrustQuestion(result)) {
                m_ui->StatusLbl->clear();
                if (AskTrust(this, m_connection->Settings(), result))
                    Compare();
                return;
            }
            if (result.error == RemoteError::LoginRefused)
                ForgetRefusedPassword(m_opening.profile); // asked again next time
            if (result.error == RemoteError::LoginRefused)
                ForgetRefusedPassword(m_opening.profile); // asked again next time
            // The earlier run's status is dropped so that a later comparison does not repeat it.
            m_runStatus.clear();
            // compareAgain is false, so a failed comparison does not start another one.
            Ended(QStringLiteral("Comparaison impossible."), false);
            CenteredMessageBox(this, result.message, MsgStyle::kExclamation, windowTitle(),
                               done.TranscriptText());
            return;
        }
        m_target = target;
        ShowPlan(done.Plan());
    });
    // Watch adds the cancel and close handling shared by every job.
    Watch(job);
}

void SyncFrm::ShowPlan(const SyncPlan& plan) {
    m_plan = plan;
    m_planShown = true;
    QTreeWidget* tree = m_ui->PlanTree;
    tree->clear();
    // All three groups are shown and expanded, even when empty, so the person sees every category
    // with its count.
    Group(tree,
          QStringLiteral("À envoyer : %1 (%2)")
              .arg(Files(int(plan.toSend.size())), FormatSize(plan.BytesToSend())),
          plan.toSend)
        ->setExpanded(true);
    Group(tree,
          QStringLiteral("Plus récents sur le site (laissés tels quels) : %1")
              .arg(Files(int(plan.newerOnServer.size()))),
          plan.newerOnServer)
        ->setExpanded(true);
    Group(tree,
          QStringLiteral("Seulement sur le site : %1").arg(Files(int(plan.onlyOnServer.size()))),
          plan.onlyOnServer)
        ->setExpanded(true);
    m_ui->ResumeLbl->setText(plan.Text(false));
    // Files that are newer on the site are never work, because they are left as they are.
    const bool work = !plan.toSend.isEmpty() || !plan.onlyOnServer.isEmpty();
    UpdateSyncButton();
    // The run's own status is taken once and emptied. After a send with nothing left, this reads
    // "Synchronisation terminée : 2 fichiers envoyés." followed by "Les deux dossiers sont
    // synchronisés."
    QString status = std::exchange(m_runStatus, QString());
    if (!work)
        status += (status.isEmpty() ? QString() : QStringLiteral(" ")) +
                  QStringLiteral("Les deux dossiers sont synchronisés.");
    m_ui->StatusLbl->setText(status);
}

void SyncFrm::Synchronise() {
    // Synchronise only acts on a plan that is on screen and while no job runs.
    if (m_job || !m_planShown)
        return;
    // Deletion counts only when the box is ticked and the plan has files that are only on the
    // site.
    const bool deleting = m_ui->SupprChk->isChecked() && !m_plan.onlyOnServer.isEmpty();
    if (m_plan.toSend.isEmpty() && !deleting)
        return;
    // For one file, %2 is empty and %3 is "a"; for more, they are "s" and "ont". The second button
    // is the default, and any answer other than yes stops here.
    if (deleting &&
        CenteredMessageBox(
            this,
            QStringLiteral("%1 seulement sur le site, absent%2 du dossier local, "
                           "ser%3 effacé%2 du site.\n\nContinuer ?")
                .arg(Files(int(m_plan.onlyOnServer.size())),
                     m_plan.onlyOnServer.size() > 1 ? QStringLiteral("s") : QString(),
                     m_plan.onlyOnServer.size() > 1 ? QStringLiteral("ont") : QStringLiteral("a")),
            MsgStyle::kYesNo + MsgStyle::kExclamation + MsgStyle::kDefaultButton2,
            windowTitle()) != MsgResult::kYes)
        return;
    // The count is reset before every run, so a run that only deletes reports 0 files sent.
    m_sent = 0;
    // With nothing to send, the run goes straight to deletion.
    if (m_plan.toSend.isEmpty()) {
        DeleteOnlyOnServer();
        return;
    }
    SetBusy(true);
    m_ui->Progress->setValue(0);
    m_ui->Progress->setVisible(true);
    m_ui->StatusLbl->setText(QStringLiteral("Envoi des fichiers ..."));
    // The upload uses m_target and m_plan, the folders and plan that were compared, not what the
    // fields hold now.
    auto* job = m_connection->Launch(new UploadJob(SyncUploadRequest(m_target, m_plan)), this);
    m_job = job;
    connect(job, &UploadJob::progressed, this, [this](const RunProgress& progress) {
        m_ui->Progress->setValue(progress.runPercent);
        QString text = QStringLiteral("Envoi : %1 sur %2")
                           .arg(FormatSize(progress.runBytesDone), FormatSize(progress.runTotal));
        if (progress.file.bytesPerSecond > 0)
            text += QStringLiteral(" (%1)").arg(RateText(progress.file.bytesPerSecond));
        m_ui->StatusLbl->setText(text);
    });
    // Only files actually sent are counted; other outcomes leave m_sent as it is.
    connect(job, &UploadJob::fileDone, this, [this](int, FileOutcome outcome) {
        if (outcome == FileOutcome::Sent)
            ++m_sent;
    });
    WhenJobEnds(job, this, [this](UploadJob& done, const RemoteResult&) { SendEnded(done); });
    Watch(job);
}

void SyncFrm::SendEnded(const UploadJob& job) {
    m_job = nullptr;
    const UploadOutcome& outcome = job.Outcome();
    // A send that did not connect or did not finish deletes nothing, and does not compare again.
    if (!outcome.connected || !outcome.allSent) {
        SetBusy(false);
        Ended(QStringLiteral("Synchronisation interrompue : %1.")
                  .arg(FilesDone(m_sent, QStringLiteral("envoyé"))),
              false);
        // Without a connection, the server's connect response is shown in place of the send
        // failure.
        const QString why = outcome.connected ? outcome.failure
                                              : QStringLiteral("Connexion au site impossible : ") +
                                                    outcome.connectResponse;
        CenteredMessageBox(this, why, MsgStyle::kExclamation, windowTitle(), job.TranscriptText());
        return;
    }
    // SupprChk is disabled while busy, so the box reads the same here as when the deletion was
    // confirmed.
    if (m_ui->SupprChk->isChecked() && !m_plan.onlyOnServer.isEmpty()) {
        DeleteOnlyOnServer();
        return;
    }
    SetBusy(false);
    Ended(QStringLiteral("Synchronisation terminée : %1.")
              .arg(FilesDone(m_sent, QStringLiteral("envoyé"))),
          true);
}

void SyncFrm::DeleteOnlyOnServer() {
    SetBusy(true);
    m_ui->StatusLbl->setText(QStringLiteral("Effacement des fichiers seulement sur le site ..."));
    // Exactly the files the plan listed as only on the site are deleted.
    auto* job = m_connection->Launch(new SyncDeleteJob(m_target, m_plan.onlyOnServer), this);
    m_job = job;
    WhenJobEnds(job, this, [this](SyncDeleteJob& done, const RemoteResult& result) {
        m_job = nullptr;
        SetBusy(false);
        // With 2 files sent and 1 deleted this reads "2 fichiers envoyés, 1 fichier effacé".
        const QString counts = FilesDone(m_sent, QStringLiteral("envoyé")) + QStringLiteral(", ") +
                               FilesDone(done.Deleted(), QStringLiteral("effacé"));
        // A failed deletion still reports what was sent and deleted, without comparing again.
        if (!result.Ok()) {
            Ended(QStringLiteral("Synchronisation interrompue : ") + counts + u'.', false);
            CenteredMessageBox(this, result.message, MsgStyle::kExclamation, windowTitle(),
                               done.TranscriptText());
            return;
        }
        // A run that went through compares again, so the plan shows what is left.
        Ended(QStringLiteral("Synchronisation terminée : ") + counts + u'.', true);
    });
    Watch(job);
}

void SyncFrm::Watch(RemoteJob* job) {
    connect(job, &RemoteJob::finished, this, [this, job] {
        // A close asked for during the run closes the window as soon as the job has finished,
        // whatever its outcome.
        if (m_closeWhenStopped) {
            QDialog::reject();
            return;
        }
        // A job that finished without a cancel is left to its WhenJobEnds handler.
        if (!job->IsCancelled())
            return;
        m_job = nullptr;
        SetBusy(false);
        // A cancel after 3 sends reads "Annulé : 3 fichiers envoyés."; the plan is forgotten,
        // since part of it may have been done.
        Ended(QStringLiteral("Annulé : %1.").arg(FilesDone(m_sent, QStringLiteral("envoyé"))),
              false);
    });
}

// The run is over: the plan shown is no longer the truth, so both sides are compared again
// (a second synchronisation then has nothing to do), keeping the run's own words.
void SyncFrm::Ended(const QString& status, bool compareAgain) {
    m_ui->Progress->setVisible(false);
    // The old plan no longer matches the site, so it is cleared before anything else is shown.
    ForgetPlan();
    m_ui->StatusLbl->setText(status);
    if (compareAgain) {
        // m_runStatus is set before Compare so that ShowPlan puts this run's status in front of
        // the new comparison.
        m_runStatus = status;
        Compare();
    }
}

void SyncFrm::UpdateSyncButton() {
    // The button needs a plan on screen, no running job, and either files to send or files to
    // delete with the box ticked.
    m_ui->SyncBtn->setEnabled(m_planShown && !m_job &&
                              (!m_plan.toSend.isEmpty() ||
                               (m_ui->SupprChk->isChecked() && !m_plan.onlyOnServer.isEmpty())));
}

void SyncFrm::SetBusy(bool busy) {
    // While busy, the folders and the options are locked so the target cannot change under the
    // run.
    for (QWidget* widget :
         {static_cast<QWidget*>(m_ui->LocalTxt), static_cast<QWidget*>(m_ui->LocalBtn),
          static_cast<QWidget*>(m_ui->DistantTxt), static_cast<QWidget*>(m_ui->SupprChk),
          static_cast<QWidget*>(m_ui->ComparerBtn)})
        widget->setEnabled(!busy);
    // SetBusy(false) does not enable Synchroniser again; ShowPlan does that through
    // UpdateSyncButton.
    if (busy)
        m_ui->SyncBtn->setEnabled(false);
    // While a job runs, the close button becomes the cancel button, handled in reject.
    m_ui->FermerBtn->setText(busy ? QStringLiteral("&Annuler") : QStringLiteral("&Fermer"));
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void SyncFrm::ForgetPlan() {
    m_planShown = false;
    m_plan = {};
    m_ui->PlanTree->clear();
    // A forgotten plan can never be synchronised, whatever the box says.
    m_ui->SyncBtn->setEnabled(false);
    m_ui->ResumeLbl->setText(QStringLiteral("Choisissez les deux dossiers, puis « Comparer »."));
}

void SyncFrm::reject() {
    if (m_job) {
        // "Annuler": the run stops, the files online stay whole; the window stays open.
        m_job->Cancel();
        // A click on FermerBtn, labelled "Annuler" while busy, only cancels; Esc and the close box
        // reach here with another sender and also ask for a close.
        if (sender() != m_ui->FermerBtn)
            m_closeWhenStopped = true; // Esc or the close box: closes once stopped
        return;
    }
    QDialog::reject();
}

} // namespace kestrane
