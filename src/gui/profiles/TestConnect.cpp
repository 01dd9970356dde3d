#include "profiles/TestConnect.h"

#include "ftp/InternetSession.h"
#include "settings/Settings.h"
#include "ui/Icons.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrane {

TestConnect::TestConnect(const FtpSettings& settings, QWidget* parent)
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

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_picture);
    bottom->addStretch(1);
    bottom->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addLayout(bottom);
    resize(420, 260);
}

TestConnect::~TestConnect() = default;

FtpSettings TestConnect::SettingsFromEditor(const QString& server, const QString& login,
                                            const QString& password, const QString& port,
                                            bool passive) {
    FtpSettings settings;
    settings.host = server;
    settings.user = login;
    settings.password = password;
    settings.port = static_cast<int>(static_cast<quint16>(ParseLenientInt(port)));
    settings.passive = passive;
    return settings;
}

QString TestConnect::Text() const {
    return m_text->toPlainText();
}

void TestConnect::Append(const QString& text) {
    m_text->moveCursor(QTextCursor::End);
    m_text->insertPlainText(text);
}

void TestConnect::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_started) {
        m_started = true;
        QTimer::singleShot(0, this, &TestConnect::RunTest); // once the window is drawn
    }
}

void TestConnect::RunTest() {
    m_running = true;
    m_text->setPlainText(QStringLiteral("Connexion à internet ...\n"));
    bool succeeded = false;
    if (!m_session->OpenInternet()) {
        Append(QStringLiteral("Connexion à internet impossible.\n"));
    } else {
        Append(QStringLiteral("Connecté à internet.\n"));
        Append(QStringLiteral("\nConnexion au site '") + m_settings.host +
               QStringLiteral("' ...\n"));
        if (m_session->Connect(m_settings)) {
            Append(QStringLiteral("Connecté au site.\n"));
            m_session->CloseConnection();
            succeeded = true;
        } else {
            Append(QStringLiteral("Connexion au site impossible.\n"));
        }
        m_session->CloseInternet();
    }
    Append(QStringLiteral("\n --> Le test de connexion a ") +
           (succeeded ? QStringLiteral("réussi.") : QStringLiteral("échoué")));
    m_succeeded = succeeded;
    m_picture->setPixmap((succeeded ? ThemeIcon("emblem-default", QStyle::SP_DialogApplyButton)
                                    : ThemeIcon("dialog-error", QStyle::SP_MessageBoxCritical))
                             .pixmap(48, 48));
    m_running = false;
    m_close->setEnabled(true);
}

// The window stays while the test runs: its close button is disabled then, and so are the
// close box and Esc.
void TestConnect::closeEvent(QCloseEvent* event) {
    if (m_running)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TestConnect::reject() {
    if (!m_running)
        QDialog::reject();
}

} // namespace kestrane
