#include "profiles/Parametrage.h"

#include "profiles/TestConnect.h"
#include "settings/Options.h"
#include "settings/Settings.h"
#include "text/Formatting.h"
#include "text/PathHelpers.h"
#include "timezone/TimeZone.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace kestrane {

namespace {

// Hosts of the personal web pages that consumer internet providers offer.
const char* const kServerHosts[] = {
    "ftpperso.free.fr", "perso-ftp.orange.fr",  "ftp.perso.sfr.fr",
    "ftp.aliceadsl.fr", "ftp.club-internet.fr", "ftp.perso.numericable.fr",
    "ftp.laposte.net",  "ftp.tiscali.fr",       "ftp.voila.fr",
    "ftp.chez.com",     "ftp.ifrance.com",      "ftp.membres.lycos.fr",
};

QLabel* FieldLabel(QWidget* parent, int index, const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QStringLiteral("Lbl%1").arg(index));
    return label;
}

QLineEdit* FieldBox(QWidget* parent, int index) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QStringLiteral("Txt%1").arg(index));
    return box;
}

} // namespace

Parametrage::Parametrage(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Parametrage"));
    setWindowTitle(QStringLiteral("Paramétrage du Transfert"));
    BuildUi();
    m_balloon->setChecked(ReadOption(Option::InfoBulles));
    const CTimeZone localZone;
    m_localZone->setText(LocalZoneCaption(localZone.OffsetT()));
    m_localZone->setToolTip(localZone.NameDaylight());
    m_zone->addItems(TimeZoneEntries());
}

void Parametrage::BuildUi() {
    m_balloon = new QCheckBox(QStringLiteral("&Afficher les Infos-Bulles"), this);
    m_balloon->setObjectName(QStringLiteral("BalloonChk"));

    auto* frame = new QGroupBox(QStringLiteral("Connexion"), this);
    frame->setObjectName(QStringLiteral("Cadre1"));
    m_server = new QComboBox(frame);
    m_server->setObjectName(QStringLiteral("ServeurCb"));
    m_server->setEditable(true);
    m_server->setInsertPolicy(QComboBox::NoInsert);
    for (const char* host : kServerHosts)
        m_server->addItem(QLatin1String(host));
    m_login = FieldBox(frame, 1);
    m_password = FieldBox(frame, 2);
    m_password->setEchoMode(QLineEdit::Password);
    m_subdomain = FieldBox(frame, 3);
    m_public = FieldBox(frame, 4);
    m_fullPaths = new QCheckBox(QStringLiteral("Utilise l'adresse complète :"), frame);
    m_fullPaths->setObjectName(QStringLiteral("NomCompletChk"));
    m_description = new QPlainTextEdit(frame);
    m_description->setObjectName(QStringLiteral("Txt5"));
    m_description->setTabChangesFocus(true);
    m_description->setMaximumHeight(60);
    m_port = FieldBox(frame, 6);
    m_port->setMaximumWidth(70);
    m_passive = new QRadioButton(QStringLiteral("Mode &Passif"), frame);
    m_passive->setObjectName(QStringLiteral("TransfertOpt0"));
    m_active = new QRadioButton(QStringLiteral("Mode &Actif"), frame);
    m_active->setObjectName(QStringLiteral("TransfertOpt1"));
    m_zone = new QComboBox(frame);
    m_zone->setObjectName(QStringLiteral("FuseauCb"));
    m_localZone = new QLabel(frame);
    m_localZone->setObjectName(QStringLiteral("FuseauLbl"));

    QLabel* labels[7] = {
        FieldLabel(frame, 0, "Adresse du serveur :"),
        FieldLabel(frame, 1, "Nom d'utilisateur :"),
        FieldLabel(frame, 2, "Mot de passe :"),
        FieldLabel(frame, 3, "Sous-domaine :"),
        FieldLabel(frame, 4, "Adresse publique du serveur :"),
        FieldLabel(frame, 5, "Description de la connexion :"),
        FieldLabel(frame, 6, "Port FTP :"),
    };
    auto* grid = new QGridLayout(frame);
    QWidget* fields[5] = {m_server, m_login, m_password, m_subdomain, m_public};
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(labels[i], i, 0);
        grid->addWidget(fields[i], i, 1, 1, 2);
    }
    grid->addWidget(m_fullPaths, 5, 0);
    grid->addWidget(FieldLabel(frame, 8, "(Chemins complets pour la page d'index)"), 5, 1, 1, 2);
    grid->addWidget(labels[5], 6, 0, Qt::AlignTop);
    grid->addWidget(m_description, 6, 1, 1, 2);
    grid->addWidget(labels[6], 7, 0);
    grid->addWidget(m_port, 7, 1, Qt::AlignLeft);
    grid->addWidget(FieldLabel(frame, 9, "Mode de transfert :"), 8, 0);
    auto* modes = new QHBoxLayout;
    modes->addWidget(m_passive);
    modes->addWidget(m_active);
    modes->addStretch(1);
    grid->addLayout(modes, 8, 1, 1, 2);
    grid->addWidget(FieldLabel(frame, 7, "Fuseau horaire du serveur :"), 9, 0);
    grid->addWidget(m_zone, 9, 1);
    grid->addWidget(m_localZone, 9, 2);
    grid->setColumnStretch(1, 1);

    const auto button = [this](int index, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QStringLiteral("Bouton%1").arg(index));
        return b;
    };
    m_testButton = button(2, "&Tester la connexion");
    QPushButton* stats = button(3, "&Statistiques du site");
    QPushButton* ok = button(0, "&OK   ");
    QPushButton* cancel = button(1, "&Annuler");
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_testButton);
    buttons->addWidget(stats);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_balloon);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, [this] {
        // Enter in a field confirms without leaving it: take what it holds first.
        if (QWidget* field = focusWidget(); m_help.contains(field))
            FieldLeft(field);
        m_tag = QStringLiteral("1");
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_testButton, &QPushButton::clicked, this, [this] {
        const ProfileEditorFields typed = Fields();
        TestConnect test(TestConnect::SettingsFromEditor(m_server->currentText(), typed.login,
                                                         typed.password, typed.port, typed.passive),
                         this);
        test.exec();
    });

    m_help = {
        {m_server->lineEdit(),
         {labels[0]->text(),
          QStringLiteral("L'adresse du serveur où vous disposez d'un compte FTP")}},
        {m_login,
         {labels[1]->text(),
          QStringLiteral("Votre login, celui-ci est souvent le même que celui que vous utilisez "
                         "pour vous connecter à Internet")}},
        {m_password,
         {labels[2]->text(),
          QStringLiteral("Votre mot de passe, celui-ci est souvent le même que celui que vous "
                         "utilisez pour vous connecter à Internet")}},
        {m_subdomain,
         {labels[3]->text(),
          QStringLiteral("(Optionnel) Nom du sous-domaine, ex: download\n\nSi vous ne le "
                         "connaissez pas, laissez cette zone vide.")}},
        {m_public,
         {labels[4]->text(),
          QStringLiteral("(Optionnelle) Adresse de visite de votre site, ex: "
                         "http://monsite.example.fr\n\nCette adresse sert de préfixe pour la "
                         "fonction 'Copier l'adresse dans le presse-papiers'.")}},
        {m_description,
         {labels[5]->text(), QStringLiteral("(Optionnelle) Vous pouvez inscrire une description "
                                            "ou un commentaire sur cette connexion.")}},
        {m_port,
         {labels[6]->text(), QStringLiteral("(Optionnelle) Numéro du port FTP utilisé (0 pour la "
                                            "valeur par défaut).")}},
    };
    for (QWidget* field : m_help.keys())
        field->installEventFilter(this);
}

void Parametrage::Fill(const ConnectionProfile& profile) {
    m_tag.clear();
    m_server->setEditText(profile.server);
    m_login->setText(profile.login);
    m_heldPassword = profile.password;
    m_subdomain->setText(profile.subdomain);
    InitPWTxt();
    m_public->setText(profile.publicAddress);
    m_description->setPlainText(profile.description);
    m_port->setText(QString::number(profile.port));
    m_fullPaths->setChecked(profile.fullPaths);
    if (m_public->text().isEmpty())
        m_public->setText(QStringLiteral("http://"));
    InitFuseauCb(profile.timeZoneOn, profile.timeZoneOffset);
    (profile.transferMode == 0 ? m_passive : m_active)->setChecked(true);
    TestBoutonConnexion();
}

ProfileEditorFields Parametrage::Fields() const {
    ProfileEditorFields fields;
    fields.server = m_server->currentText();
    fields.login = m_login->text();
    fields.password = m_heldPassword;
    fields.port = m_port->text();
    fields.subdomain = m_subdomain->text();
    fields.publicAddress = m_public->text();
    fields.fullPaths = m_fullPaths->isChecked();
    fields.description = m_description->toPlainText();
    fields.timeZoneEntry = m_zone->currentIndex() >= 0 ? m_zone->currentText() : QString();
    fields.passive = m_passive->isChecked();
    return fields;
}

void Parametrage::InitPWTxt() {
    m_password->setText(m_heldPassword.isEmpty() ? QString() : Decoy());
}

void Parametrage::InitFuseauCb(bool on, int offset) {
    m_zone->setCurrentIndex(TimeZoneEntryIndex(on, offset));
}

void Parametrage::TestBoutonConnexion() {
    m_testButton->setEnabled(!TrimBlanks(m_login->text()).isEmpty() &&
                             !TrimBlanks(m_password->text()).isEmpty() &&
                             !TrimBlanks(m_server->currentText()).isEmpty());
}

void Parametrage::ShowBalloon(QWidget* field) {
    if (!m_balloon->isChecked())
        return;
    const Help help = m_help.value(field);
    QToolTip::showText(
        field->mapToGlobal(QPoint(field->width() / 2, field->height())),
        QStringLiteral("<b>%1</b><br>%2")
            .arg(help.title.toHtmlEscaped(),
                 help.text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"))),
        field);
}

void Parametrage::FieldLeft(QWidget* field) {
    if (field == m_server->lineEdit()) {
        m_server->setEditText(m_server->currentText().toLower());
    } else if (field == m_password) {
        if (!m_password->text().isEmpty())
            m_heldPassword = m_password->text();
        InitPWTxt();
    } else if (field == m_public) {
        m_public->setText(StripTrailing(m_public->text(), QLatin1Char('/')));
    }
    TestBoutonConnexion();
}

bool Parametrage::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::FocusIn:
        if (field == m_password)
            m_password->clear(); // a new password is typed from scratch
        ShowBalloon(field);
        break;
    case QEvent::FocusOut:
        FieldLeft(field);
        break;
    case QEvent::KeyPress:
        // A "\" typed in the public address is a "/".
        if (field == m_public && static_cast<QKeyEvent*>(event)->text() == QLatin1String("\\")) {
            m_public->insert(QStringLiteral("/"));
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void Parametrage::done(int result) {
    WriteOption(Option::InfoBulles, m_balloon->isChecked());
    QDialog::done(result);
}

} // namespace kestrane
