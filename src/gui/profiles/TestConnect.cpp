/*
 * Builds a modal test window that tries the editor's settings on its own InternetSession: it opens
 * internet access, checks the port, then runs one job that logs in and logs out. The job's
 * finished handler writes each outcome, shows the server exchange, and may ask to trust an unknown
 * certificate or host key, then retry. Closing while a test runs does not close the window at
 * once: it cancels the job and marks the window, and the handler rejects it once the job has
 * stopped.
 */
#include "profiles/TestConnect.h"

#include "remote/InternetSession.h"
#include "remote/RemoteNames.h"
#include "remote/TrustStore.h"
#include "settings/Settings.h"
#include "ui/Icons.h"
#include "ui/TrustQuestion.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrane {

TestConnect::TestConnect(const RemoteSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_session(new InternetSession(this)) {
    setObjectName(QStringLiteral("TestConnect"));
    setWindowTitle(QStringLiteral("Test de Connexion"));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("Txt"));
    m_text->setReadOnly(true);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("ImgT"));
    m_picture->setFixedSize(48, 48);
    m_close = new QPushButton(QStringLiteral("&Fermer "), this);
    m_close->setObjectName(QStringLiteral("Bouton"));
    m_close->setEnabled(false);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    // What was said with the server, for whoever must find out why it failed.
    m_exchange = new QPlainTextEdit(this);
    m_exchange->setObjectName(QStringLiteral("Echange"));
    m_exchange->setReadOnly(true);
    m_exchange->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_exchange->setAccessibleName(QStringLiteral("Échange avec le serveur"));
    m_exchange->setVisible(false);
    m_copy = new QPushButton(QStringLiteral("Copier le &détail"), this);
    m_copy->setObjectName(QStringLiteral("CopyDetail"));
    m_copy->setVisible(false);
    // The copied detail is the step text, a blank line, then the exchange.
    connect(m_copy, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(Text() + QStringLiteral("\n\n") + Exchange());
    });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_picture);
    bottom->addStretch(1);
    bottom->addWidget(m_copy);
    bottom->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    // Stretch 1 against 2: while shown, the exchange gets twice the extra height of the step text.
    layout->addWidget(m_text, 1);
    layout->addWidget(m_exchange, 2);
    layout->addLayout(bottom);
    resize(520, 300);
}

TestConnect::~TestConnect() = default; // the job goes first: cancelled and waited for

RemoteSettings TestConnect::SettingsFromEditor(const QString& server, const QString& login,
                                               const QString& password, const QString& port,
                                               bool passive, RemoteProtocol protocol) {
    RemoteSettings settings;
    settings.protocol = protocol;
    settings.host = server;
    settings.user = login;
    settings.password = password;
    // A number that is not a port is kept as it is, for the test to refuse it before trying.
    settings.port =
        static_cast<int>(std::clamp<qint64>(ParseLenientInt(port), -(1 << 30), 1 << 30));
    settings.passive = passive;
    ApplyTrust(settings);
    return settings;
}

QString TestConnect::Text() const {
    return m_text->toPlainText();
}

QString TestConnect::Exchange() const {
    return m_exchange->toPlainText();
}

void TestConnect::Append(const QString& text) {
    m_text->moveCursor(QTextCursor::End);
    m_text->insertPlainText(text);
}

void TestConnect::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // m_started keeps a later re-show from starting a second test; the zero-delay timer lets the
    // window paint before the attempt begins.
    if (!m_started) {
        m_started = true;
        QTimer::singleShot(0, this, &TestConnect::RunTest); // once the window is drawn
    }
}

void TestConnect::RunTest() {
    // Set first, so that a close or Esc from here on goes through StopAndClose instead of closing
    // under a running job.
    m_running = true;
    m_text->setPlainText(QStringLiteral("Connexion à internet ...\n"));
    if (!m_session->OpenInternet()) {
        Append(QStringLiteral("Connexion à internet impossible.\n"));
        ShowOutcome(false);
        return;
    }
    Append(QStringLiteral("Connecté à internet.\n"));
    if (!IsPort(m_settings.port)) {
        Append(QLatin1Char('\n') + PortRefusal(m_settings.port) + QLatin1Char('\n'));
        ShowOutcome(false);
        return;
    }
    Append(QStringLiteral("\nConnexion au site '") + m_settings.host + QStringLiteral("' (") +
           ProtocolKey(m_settings.protocol) + QStringLiteral(") ...\n"));
    // The attempt logs in and out in one job, on the window's own session.
    m_session->SetSettings(m_settings);
    m_job.reset(new RemoteTask([](RemoteSession& session, const auto&) {
        const RemoteResult login = session.Connect();
        // Logs out only after a successful login; the login result, not the logout's, is what the
        // handler reports.
        if (login.Ok())
            session.Disconnect();
        return login;
    }));
    connect(m_job.get(), &RemoteJob::finished, this, [this](const RemoteResult& result) {
        // The internet access opened by RunTest is closed in every branch, the closing one
        // included.
        m_session->CloseInternet();
        if (m_closeWhenDone) { // the user closed the window during the attempt
            // The job is emitting this signal, so it is released and deleted later rather than
            // destroyed inside its own emission.
            m_job.release()->deleteLater();
            // Cleared before reject() so that reject goes to QDialog::reject instead of back to
            // StopAndClose.
            m_running = false;
            reject();
            return;
        }
        if (IsTrustQuestion(result)) {
            // Nothing secret was sent: the person decides, and a trusted certificate is
            // tried at once.
            Append(result.peer.IsHostKey()
                       ? QStringLiteral("Clé d'hôte du serveur SSH non reconnue.\n")
                       : QStringLiteral("Certificat du serveur non vérifié.\n"));
            // The transcript is read before the job is released; afterwards m_job is empty.
            ShowExchange(m_job->TranscriptText());
            m_job.release()->deleteLater();
            if (AskTrust(this, m_settings, result)) {
                ApplyTrust(m_settings);
                // A trusted answer restarts the whole test with m_settings updated: the step text
                // is reset and internet access is reopened.
                RunTest();
                return;
            }
            // Only the first line of the server's message is shown here.
            Append(QStringLiteral("Connexion au site impossible.\n") +
                   result.message.section(QLatin1Char('\n'), 0, 0) + QLatin1Char('\n'));
            ShowOutcome(false);
            return;
        }
        if (result.Ok()) {
            Append(QStringLiteral("Connecté au site.\n") +
                   (IsEncrypted(m_settings.protocol)
                        ? QStringLiteral("La connexion est chiffrée.\n")
                        : QStringLiteral("La connexion n'est pas chiffrée : le mot de passe et "
                                         "les fichiers passent en clair.\n")));
        } else {
            // Why, in the server's words when it gave some, else in ours.
            const QString why = ConnectionFailureDetail(
                m_job->LastResponse(),
                result.message.isEmpty() ? FrenchErrorText(result.error) : result.message);
            Append(QStringLiteral("Connexion au site impossible.\n") + why.trimmed() +
                   QLatin1Char('\n'));
        }
        ShowExchange(m_job->TranscriptText());
        m_job.release()->deleteLater();
        ShowOutcome(result.Ok());
    });
    m_session->Start(m_job.get());
}

void TestConnect::ShowExchange(const QString& transcript) {
    // An empty transcript leaves the exchange pane and the copy button hidden.
    if (transcript.isEmpty())
        return;
    m_exchange->setPlainText(transcript);
    m_exchange->setVisible(true);
    m_copy->setVisible(true);
}

void TestConnect::ShowOutcome(bool succeeded) {
    Append(QStringLiteral("\n --> Le test de connexion a ") +
           (succeeded ? QStringLiteral("réussi.") : QStringLiteral("échoué")));
    m_succeeded = succeeded;
    m_picture->setPixmap(
        (succeeded ? ProgramIcon(Picture::TestSucceeded) : ProgramIcon(Picture::TestFailed))
            .pixmap(48, 48));
    m_running = false;
    // The only place the close button is enabled; with m_running false, close and Esc then work
    // normally.
    m_close->setEnabled(true);
}

// While the test runs, its close button stays disabled; the close box and Esc end the attempt
// (within a second, whatever the server does) and close the window once it has stopped.
void TestConnect::closeEvent(QCloseEvent* event) {
    if (m_running) {
        event->ignore();
        StopAndClose();
        return;
    }
    QDialog::closeEvent(event);
}

void TestConnect::reject() {
    if (m_running) {
        StopAndClose();
        return;
    }
    QDialog::reject();
}

void TestConnect::StopAndClose() {
    // With no job in flight (while the trust question is open, for instance), only the flag is
    // set; it is read when a job next finishes.
    m_closeWhenDone = true;
    if (m_job)
        m_job->Cancel();
}

} // namespace kestrane
