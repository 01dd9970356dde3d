// The main window's update check, its picture, and the update, history and about windows.
#include "send/EnvoiFrm.h"
#include "settings/Settings.h"
#include "ui/MessageBox.h"
#include "ui_EnvoiFrm.h"
#include "update/HistoFrm.h"
#include "update/MajFrm.h"
#include "update/frmAbout.h"

#include <QLabel>
#include <QTextDocument>

namespace kestrane {

void EnvoiFrm::CheckForUpdate(bool forced) {
    if (m_updateCheck) {
        m_reportUpdateCheck = m_reportUpdateCheck || forced; // told when the running one ends
        return;
    }
    m_reportUpdateCheck = forced;
    const QString base = UpdateServerBase();
    if (base.isEmpty()) {
        // No update server is known: the start-up check says nothing.
        if (forced) {
            CenteredMessageBox(this,
                               QStringLiteral("L'adresse du serveur de mise à jour n'est pas "
                                              "définie : indiquez-la dans le réglage "
                                              "« UpdateServerBase » de la section « Profil "
                                              "standard » du fichier Kestrane.ini."),
                               MsgStyle::kExclamation, windowTitle());
        }
        return;
    }
    setCursor(Qt::BusyCursor);
    SetStatus(QStringLiteral("Test de la disponibilité d'une mise à jour ..."));
    m_updateCheck = new UpdateCheckJob(base, this);
    UpdateCheckJob* job = m_updateCheck;
    // The handler clears m_updateCheck before anything else, so a check asked from within it can
    // start afresh; deleteLater keeps the job readable until this handler has returned.
    connect(job, &UpdateCheckJob::finished, this, [this, job] {
        job->deleteLater();
        m_updateCheck = nullptr;
        // Read here, after any forced call made while the check ran has raised the flag.
        const bool told = m_reportUpdateCheck;
        // A running send keeps its own status text; only an idle window has the check's text
        // cleared.
        if (!Sending())
            SetStatus(QString());
        unsetCursor();
        // A result is stored and the picture refreshed even when nobody asked, so a start-up check
        // still shows its news.
        if (job->Info()) {
            // Without its history the check is done again at the next start.
            StoreUpdateInfo(*job->Info(), QDate::currentDate(), !job->HistoryMissing());
            ShowUpdateIndicator();
        }
        if (!told)
            return; // nothing is said of a check nobody asked for
        // Reached tells a server that answered badly apart from one that could not be reached at
        // all, and picks the heading.
        if (!job->Info()) {
            const QString heading =
                job->Reached() ? QStringLiteral("La vérification de la mise à jour a échoué :")
                               : QStringLiteral("Impossible de joindre le serveur de mise à jour.");
            CenteredMessageBox(this, heading + QStringLiteral("\n\n") + job->Error(),
                               MsgStyle::kExclamation, windowTitle());
        } else if (!IsUpdateAvailable(job->Info()->version)) {
            CenteredMessageBox(this, QStringLiteral("Pas de mise à jour disponible."),
                               MsgStyle::kInformation, windowTitle());
        } else if (CenteredMessageBox(this,
                                      QStringLiteral("La version %1 est disponible.\n\nVoulez-vous "
                                                     "voir ce qu'elle apporte et la télécharger ?")
                                          .arg(job->Info()->version),
                                      MsgStyle::kYesNo | MsgStyle::kQuestion,
                                      windowTitle()) == MsgResult::kYes) {
            ShowUpdateWindow();
        }
    });
    job->Start();
}

// Works from the stored result only, with no network; the "tag" property keeps the availability so
// SetIdle can show the picture again after a send.
void EnvoiFrm::ShowUpdateIndicator() {
    const UpdateInfo stored = StoredUpdateInfo();
    const bool available = IsUpdateAvailable(stored.version);
    // The server's words are shown as text, whatever markup they hold.
    const QString tip = QStringLiteral("Version Disponible : ") + stored.version +
                        QStringLiteral(" du ") + stored.date;
    // A tip that Qt would read as rich text is escaped and wrapped in "<qt>", so its markup shows
    // as plain characters; other tips are set as they are.
    m_ui->MajImg->setToolTip(Qt::mightBeRichText(tip)
                                 ? QStringLiteral("<qt>") + tip.toHtmlEscaped() +
                                       QStringLiteral("</qt>")
                                 : tip);
    m_ui->MajImg->setProperty("tag", available ? QStringLiteral("1") : QString());
    // Hidden during a send even when an update is available; SetIdle shows it again at the end,
    // from the tag.
    m_ui->MajImg->setVisible(available && !Sending());
    // MenuA5 and MenuA6 are enabled opposite to each other, following whether the picture is
    // visible.
    m_actions[QStringLiteral("MenuA5")]->setEnabled(!m_ui->MajImg->isVisible());
    m_actions[QStringLiteral("MenuA6")]->setEnabled(m_ui->MajImg->isVisible());
}

// The window lives on the stack and is gone when RunModal returns; RunModal lifts "AvantPlan"
// while it is open.
void EnvoiFrm::ShowUpdateWindow() {
    MajFrm window(StoredUpdateInfo(), this);
    RunModal(&window);
}

void EnvoiFrm::ShowHistory() {
    HistoFrm window(this);
    RunModal(&window);
}

void EnvoiFrm::ShowAbout() {
    frmAbout window(this);
    RunModal(&window);
}

} // namespace kestrane
