/*
 * Runs a SiteStatsJob on the dialog's own RemoteConnection and shows it as it goes: the counts
 * update on each counted signal, and when the job finishes, the final counts, the folder tree and
 * a status line replace the running state. The job starts from a zero-delay timer after the first
 * show. m_job is set while the walk runs and cleared in Finished, and both the button and reject
 * use it to choose between cancelling and closing. A close asked for during a run sets
 * m_closeWhenStopped, and Finished then closes the dialog instead of showing results.
 */
#include "site/StatSite.h"

#include "remote/RemoteConnection.h"
#include "site/SiteStatistics.h"
#include "site/SiteTreeModel.h"
#include "text/Formatting.h"
#include "ui/Icons.h"
#include "ui_StatSite.h"

#include <QLabel>
#include <QTimer>

namespace kestrane {

StatSite::StatSite(Opening opening, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<::Ui::StatSite>()), m_opening(std::move(opening)) {
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The window keeps the size its form was laid out at.
    setFixedSize(size());
    m_connection = new RemoteConnection(this);
    m_connection->SetSettings(m_opening.settings);
    m_treeModel = new SiteTreeModel(this);
    m_ui->TV->setModel(m_treeModel);
    ShowWholeNames(m_ui->TV);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatText"));
    m_ui->StatBar->addWidget(m_status, 1);
    m_ui->Bouton->setText(QStringLiteral("&Arrêter"));
    m_ui->Bouton->setIcon(ProgramIcon(Picture::Cancel));
    // One button both stops and closes: while a job runs it cancels, and Finished relabels it so
    // that later clicks accept.
    connect(m_ui->Bouton, &QPushButton::clicked, this, [this] {
        if (m_job)
            m_job->Cancel();
        else
            accept();
    });
}

StatSite::~StatSite() {
    // Finished clears m_job, so this only deletes a job that is still running.
    delete m_job; // cancels the walk and waits for it
}

void StatSite::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // m_started keeps a second show, after a hide, from starting a second walk.
    if (!m_started) {
        m_started = true;
        QTimer::singleShot(0, this, &StatSite::Begin); // once the window has painted
    }
}

void StatSite::Begin() {
    // A window hidden or closed before the timer fired starts no walk.
    if (!isVisible())
        return;
    setWindowTitle(windowTitle() + QStringLiteral(" - ") + m_opening.accountLabel);
    setCursor(Qt::BusyCursor);
    if (m_opening.wholeSite) {
        m_status->setText(QStringLiteral("Connexion au site '") + m_opening.settings.host +
                          QStringLiteral("' ..."));
        m_ui->Cadre->setTitle(QStringLiteral("Totalité du Site"));
    } else {
        m_status->setText(QStringLiteral("Analyse en cours ..."));
        m_ui->Cadre->setTitle(QStringLiteral("Dossier: ") + (m_opening.folder.isEmpty()
                                                                 ? QStringLiteral("/")
                                                                 : m_opening.folder));
    }
    m_job = m_connection->Launch(
        new SiteStatsJob({m_opening.wholeSite, m_opening.folder, m_opening.subdomain}), this);
    connect(m_job, &SiteStatsJob::loggedIn, this,
            [this] { m_status->setText(QStringLiteral("Analyse en cours ...")); });
    connect(m_job, &SiteStatsJob::counted, this, &StatSite::ShowCounts);
    connect(m_job, &RemoteJob::finished, this, &StatSite::Finished);
}

void StatSite::ShowCounts(const SiteCounts& counts) {
    m_ui->LblDat0->setText(QString::number(counts.folders));
    m_ui->LblDat1->setText(QString::number(counts.files));
    m_ui->LblDat2->setText(FormatSize(counts.bytes));
}

void StatSite::Finished() {
    // m_job is cleared first so that IsRunning and reject see the run as over; deleteLater keeps
    // job usable until this method returns.
    SiteStatsJob* job = m_job;
    m_job = nullptr;
    job->deleteLater();
    unsetCursor();
    // A close asked for during the run skips every result and closes.
    if (m_closeWhenStopped) {
        QDialog::reject();
        return;
    }
    // The last counts are shown again from the job, even when no counted signal arrived.
    ShowCounts(job->Counts());
    // Counts of a walk that did not end are what was seen, not the folder's.
    if (job->Connected() && (job->IsCancelled() || !job->Result().Ok()))
        m_ui->Cadre->setTitle(m_ui->Cadre->title() + QStringLiteral(" (partielles)"));
    // The tree is moved out of the job into the model; expandToDepth(0) opens only the top level.
    m_treeModel->SetTree(job->TakeTree());
    m_ui->TV->expandToDepth(0);
    // The cases are checked in order: no connection, then cancel, then failure, then notes. So a
    // cancelled walk that also hit unreadable folders reports the cancel, and only the first line
    // of a failure message reaches the status bar.
    if (!job->Connected())
        m_status->setText(QStringLiteral("Connexion au site impossible."));
    else if (job->IsCancelled())
        m_status->setText(QStringLiteral("Analyse arrêtée : statistiques partielles"));
    else if (!job->Result().Ok())
        m_status->setText(QStringLiteral("Analyse interrompue, statistiques partielles : ") +
                          job->Result().message.section(QLatin1Char('\n'), 0, 0));
    else if (job->Notes().unreadable + job->Notes().unusable + job->Notes().tooDeep > 0) {
        // A folder that could not be read counts nothing: the totals are short of the truth.
        m_status->setText(QStringLiteral("Analyse terminée, statistiques partielles"));
        // The tooltip holds the details of the notes that made the totals partial.
        m_status->setToolTip(job->Notes().Text());
        m_ui->Cadre->setTitle(m_ui->Cadre->title() + QStringLiteral(" (partielles)"));
    } else
        m_status->setText(QStringLiteral("Analyse terminée"));
    // From here on the button closes the window, since m_job is null.
    m_ui->Bouton->setText(QStringLiteral("&Fermer "));
    m_ui->Bouton->setIcon(ProgramIcon(Picture::Close));
}

void StatSite::reject() {
    // Esc or the close box during a walk only cancels; Finished does the closing.
    if (m_job) {
        m_closeWhenStopped = true;
        m_job->Cancel(); // the window closes once the walk has stopped
        return;
    }
    QDialog::reject();
}

} // namespace kestrane
