/*
 * The send or receive window. Start builds a window that deletes itself, opens it without blocking
 * and passes Result to `done` when it finishes. The first show defers Begin to the event loop, and
 * Begin starts the job through TransferDialog::Track. Ended accepts on success with Result set to
 * the local path; on failure it stays open with a message. Stopped warns when a send was cut
 * short.
 */
#include "transfer/UpLoadFrm.h"

#include "remote/InternetSession.h"
#include "settings/CompactPath.h"
#include "site/FileActions.h"
#include "ui/MessageBox.h"
#include "ui_UpLoadFrm.h"

#include <QTimer>

namespace kestrane {

UpLoadFrm::UpLoadFrm(InternetSession& internet, Mode mode, const QString& remotePath,
                     QWidget* parent)
    : TransferDialog(parent), m_ui(std::make_unique<::Ui::UpLoadFrm>()), m_internet(internet),
      m_mode(mode), m_remotePath(remotePath) {
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const bool send = mode == Mode::Send;
    setWindowTitle(send ? QStringLiteral("Envoi du fichier")
                        : QStringLiteral("Réception du fichier"));
    m_ui->Cadre0->setTitle(send ? QStringLiteral("Fichier à envoyer")
                                : QStringLiteral("Fichier à recevoir"));
    m_ui->LblTitre0->setText(send ? QStringLiteral("Envoyé :") : QStringLiteral("Reçu :"));
    FollowCompactPath(m_ui->FichLbl, remotePath, true);
    m_rows = std::make_unique<TransferRows>(m_ui->ProgressLbl0, m_ui->ProgressLbl1,
                                            m_ui->ProgressLbl2, m_ui->Barre);
}

UpLoadFrm::~UpLoadFrm() = default;

UpLoadFrm* UpLoadFrm::Start(QWidget* owner, InternetSession& internet, Mode mode,
                            const QString& remotePath, const QString& localPath,
                            std::function<void(const QString& result)> done,
                            std::function<void()> record) {
    auto* window = new UpLoadFrm(internet, mode, remotePath, owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->m_record = std::move(record);
    if (!localPath.isEmpty())
        window->SetLocalPath(localPath);
    // The owner is the connection's context, so `done` is not called when the owner was destroyed
    // first. finished fires for both accept and reject, and Result stays empty unless the transfer
    // succeeded.
    connect(window, &QDialog::finished, owner,
            [window, done = std::move(done)] { done(window->Result()); });
    // open() shows the window modally and returns at once, unlike exec().
    window->open();
    return window;
}

void UpLoadFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_started) {
        m_started = true;
        // The zero timer runs Begin only after the event loop has painted the window.
        QTimer::singleShot(0, this, &UpLoadFrm::Begin); // once the window has painted
    }
}

void UpLoadFrm::Begin() {
    if (!isVisible())
        return; // closed before it began
    // With no local path given, the remote file's working copy is used.
    if (m_localPath.isEmpty())
        m_localPath = WorkingCopyPath(m_remotePath);
    // Track gets !send, so only a receive shows "N/A" in the time rows.
    const bool send = m_mode == Mode::Send;
    // A working copy is scratch: its original stays on the server.
    Track(send ? m_internet.SendFile(m_localPath, m_remotePath, this, m_record)
               : m_internet.ReceiveFile(m_remotePath, m_localPath, this,
                                        RemoteSession::LocalCopy::Scratch, m_record),
          *m_rows, !send);
}

void UpLoadFrm::Stopped() {
    // Closed while sending: the person must not believe the file is on the server.
    if (m_mode == Mode::Send)
        CenteredMessageBox(parentWidget(),
                           QStringLiteral("L'envoi a été arrêté : « %1 » n'a pas été enregistré "
                                          "sur le serveur, la version en ligne est inchangée.")
                               .arg(m_remotePath),
                           MsgStyle::kExclamation, windowTitle());
}

void UpLoadFrm::Ended(const RemoteResult& result) {
    if (result.Ok()) {
        // Result is set before accept so the finished handler in Start reads it.
        m_result = m_localPath;
        accept();
        return;
    }
    // There is no accept here, so the window stays open and Result stays empty.
    m_rows->ShowFailure();
    const QString text = m_mode == Mode::Send
                             ? QStringLiteral("Erreur pendant l'envoi du fichier !")
                             : QStringLiteral("Erreur pendant la réception du fichier !");
    CenteredMessageBox(this, text + QStringLiteral("\n\n") + result.message, MsgStyle::kInformation,
                       windowTitle(), Exchange());
}

} // namespace kestrane
