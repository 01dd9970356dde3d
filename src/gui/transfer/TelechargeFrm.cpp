/*
 * The download window. Before it first shows, a destination is proposed in the remembered download
 * folder. Download checks that destination, asks before replacing a file, locks every control but
 * the cancel button and hands the receive to TransferDialog::Track. Track calls Ended when the
 * transfer completes or fails, but not when it was stopped. Ended turns the main button into a
 * close button. On closing, done remembers the folder of the last successful download for the next
 * opening.
 */
#include "transfer/TelechargeFrm.h"

#include "remote/InternetSession.h"
#include "settings/CompactPath.h"
#include "settings/Options.h"
#include "settings/Settings.h"
#include "settings/Shell.h"
#include "site/FileActions.h"
#include "text/PathHelpers.h"
#include "ui/Icons.h"
#include "ui/MessageBox.h"
#include "ui_TelechargeFrm.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace kestrane {

namespace {} // namespace

TelechargeFrm::TelechargeFrm(InternetSession& internet, const QString& remotePath, QWidget* parent)
    : TransferDialog(parent), m_ui(std::make_unique<::Ui::TelechargeFrm>()), m_internet(internet),
      m_remotePath(remotePath) {
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    FollowCompactPath(m_ui->FichLbl, remotePath, true);
    m_ui->Bouton2->setIcon(ProgramIcon(Picture::SaveAs));
    m_ui->Bouton0->setIcon(ProgramIcon(Picture::DownloadFile));
    m_ui->Bouton1->setIcon(ProgramIcon(Picture::Cancel));
    m_rows = std::make_unique<TransferRows>(m_ui->ProgressLbl0, m_ui->ProgressLbl1,
                                            m_ui->ProgressLbl2, m_ui->Barre);
    connect(m_ui->Bouton0, &QPushButton::clicked, this, [this] {
        // After the transfer has ended, the same button closes the window instead of starting
        // another download.
        if (m_ended)
            accept();
        else
            Download();
    });
    // This goes through TransferDialog::reject, so during a transfer it cancels the job, and the
    // window closes only once the job has stopped.
    connect(m_ui->Bouton1, &QPushButton::clicked, this, &TelechargeFrm::reject);
    connect(m_ui->Bouton2, &QToolButton::clicked, this, &TelechargeFrm::Browse);
    connect(m_ui->Bouton3, &QPushButton::clicked, this, &TelechargeFrm::OpenFolder);
    // QCheckBox::clicked fires only on a user click, not on the setChecked in showEvent, so
    // showing the window never rewrites the option.
    connect(m_ui->AutoCloseChk, &QCheckBox::clicked, this,
            [](bool on) { WriteOption(Option::AutoCloseDL, on); });
}

TelechargeFrm::~TelechargeFrm() = default;

QString TelechargeFrm::Destination() const {
    return m_ui->DestinationTxt->text().trimmed();
}

void TelechargeFrm::SetDestination(const QString& path) {
    m_ui->DestinationTxt->setText(QDir::toNativeSeparators(path));
}

QString TelechargeFrm::DestinationFolder() const {
    return ParentPath(Destination(), LocalSeparator());
}

void TelechargeFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // showEvent runs on every show; the defaults are applied only the first time, and a
    // destination already set through SetDestination is kept.
    if (m_prepared)
        return;
    m_prepared = true;
    m_ui->AutoCloseChk->setChecked(ReadOption(Option::AutoCloseDL));
    // The fallback order is the remembered folder, then the documents folder, then the home folder
    // if that one is not an existing directory.
    QString folder = ReadFolderOption(FolderOption::Download);
    if (folder.isEmpty())
        folder = DocumentsFolder();
    if (!QFileInfo(folder).isDir()) // gone, or no documents folder on this desktop
        folder = QDir::homePath();
    if (Destination().isEmpty())
        SetDestination(
            QDir(folder).filePath(SafeLocalName(LastComponent(m_remotePath, QLatin1Char('/')))));
}

void TelechargeFrm::Download() {
    QString destination = Destination();
    if (destination.isEmpty())
        return;
    // A folder as destination: the file goes into it under its own name.
    if (QFileInfo(destination).isDir()) {
        // If the field names an existing folder, the remote path's last component, passed through
        // SafeLocalName, is appended. It is written back so the field, and later m_saved, hold the
        // full file path.
        destination = QDir(destination)
                          .filePath(SafeLocalName(LastComponent(m_remotePath, QLatin1Char('/'))));
        SetDestination(destination);
    }
    // The question is asked only when something already exists there; a refusal returns with all
    // controls still enabled.
    if (QFileInfo::exists(destination) &&
        CenteredMessageBox(this,
                           QStringLiteral("Le fichier '") + destination +
                               QStringLiteral("' existe déjà, voulez-vous le remplacer ?"),
                           MsgStyle::kOkCancel | MsgStyle::kQuestion,
                           windowTitle()) != MsgResult::kOk)
        return;
    // The cancel stays usable; everything else waits for the end.
    for (QWidget* control :
         {static_cast<QWidget*>(m_ui->Bouton0), static_cast<QWidget*>(m_ui->Bouton2),
          static_cast<QWidget*>(m_ui->Bouton3), static_cast<QWidget*>(m_ui->DestinationTxt)})
        control->setEnabled(false);
    // The journal callback gets the destination bound in. It holds its own copy of m_record and
    // stays empty when no record was set.
    InternetSession::Record record;
    if (m_record)
        record = [record = m_record, destination] {
            record(destination);
        };
    // Passing true marks a receive, so the time rows show "N/A" until they are known.
    Track(m_internet.ReceiveFile(m_remotePath, destination, this, RemoteSession::LocalCopy::Kept,
                                 record),
          *m_rows, true);
}

void TelechargeFrm::Ended(const RemoteResult& result) {
    // Only a success updates m_saved, so a later failure still leaves the earlier folder to be
    // remembered.
    if (result.Ok())
        m_saved = Destination();
    if (!result.Ok()) {
        m_rows->ShowFailure();
        CenteredMessageBox(this,
                           QStringLiteral("Erreur pendant le téléchargement du fichier !\n\n") +
                               result.message,
                           MsgStyle::kInformation, windowTitle(), Exchange());
    }
    // Ended, well or not: the main button now closes.
    m_ended = true;
    m_ui->Bouton0->setIcon(ProgramIcon(Picture::Close));
    m_ui->Bouton0->setText(QStringLiteral("&Fermer  "));
    m_ui->Bouton0->setEnabled(true);
    // The cancel button is hidden because nothing is left to stop.
    m_ui->Bouton1->hide();
    m_ui->Bouton2->setEnabled(true);
    m_ui->Bouton3->setEnabled(true);
    m_ui->DestinationTxt->setEnabled(true);
    m_ui->Bouton0->setFocus();
    // Auto-close applies after a failure too, following its message.
    if (m_ui->AutoCloseChk->isChecked())
        accept();
}

void TelechargeFrm::Browse() {
    const QString destination = Destination();
    QFileDialog dialog(this, QStringLiteral("Enregistrer sous"), DestinationFolder());
    dialog.setObjectName(QStringLiteral("SaveAsDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // No overwrite question here, because Download asks one.
    dialog.setOption(QFileDialog::DontConfirmOverwrite); // the download asks
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Tous les fichiers (*)"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("OK"));
    dialog.setViewMode(QFileDialog::List);
    dialog.selectFile(LastComponent(destination, LocalSeparator()));
    // A cancelled or empty choice leaves the destination as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    SetDestination(dialog.selectedFiles().first().trimmed());
}

void TelechargeFrm::OpenFolder() {
    OpenDocument(DestinationFolder());
}

void TelechargeFrm::done(int result) {
    // The folder is remembered once a file went there.
    if (!m_saved.isEmpty())
        WriteFolderOption(FolderOption::Download, ParentPath(m_saved, LocalSeparator()));
    QDialog::done(result);
}

} // namespace kestrane
