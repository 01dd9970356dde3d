/*
 * Edits one connection profile in a designer form, and lets the typed values be tested or used for
 * a site count before anything is saved. Fill loads a profile into the fields, Fields reads them
 * back, and TypedSettings turns those into RemoteSettings. The password box never shows a stored
 * password: it shows Decoy() while m_heldPassword holds one, empties when it gets the focus, and
 * on losing the focus moves any new text into m_heldPassword. eventFilter watches focus changes on
 * the help fields to show and hide help balloons and to tidy what was typed. OK checks the port
 * and sets the tag to "1"; done saves the balloon option.
 */
#include "profiles/Parametrage.h"

#include "profiles/MotDePasseFrm.h"
#include "profiles/TestConnect.h"
#include "remote/RemoteNames.h"
#include "secrets/SessionPasswords.h"
#include "settings/Options.h"
#include "settings/Settings.h"
#include "site/FileActions.h"
#include "site/StatSite.h"
#include "text/Formatting.h"
#include "text/PathHelpers.h"
#include "timezone/TimeZone.h"
#include "ui/BalloonTip.h"
#include "ui/MessageBox.h"
#include "ui/WindowLife.h"
#include "ui_Parametrage.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QProxyStyle>

namespace kestrane {

namespace {

// Hosts of the personal web pages that consumer internet providers offer.
const char* const kServerHosts[] = {
    "ftpperso.free.fr", "perso-ftp.orange.fr",  "ftp.perso.sfr.fr",
    "ftp.aliceadsl.fr", "ftp.club-internet.fr", "ftp.perso.numericable.fr",
    "ftp.laposte.net",  "ftp.tiscali.fr",       "ftp.voila.fr",
    "ftp.chez.com",     "ftp.ifrance.com",      "ftp.membres.lycos.fr",
};

// The password box shows "*" for each character typed, whatever the desktop's style uses.
class StarPasswordStyle : public QProxyStyle {
public:
    // The character is returned as its code.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

} // namespace

Parametrage::Parametrage(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<::Ui::Parametrage>()) {
    m_ui->setupUi(this);
    // Each item's data is the protocol as an int, which Protocol() reads back.
    for (const RemoteProtocol protocol : {RemoteProtocol::Ftp, RemoteProtocol::FtpExplicitTls,
                                          RemoteProtocol::FtpImplicitTls, RemoteProtocol::Sftp})
        m_ui->ProtocoleCb->addItem(ProtocolCaption(protocol), static_cast<int>(protocol));
    // Connected only after the items are added, so filling the box never runs ProtocolChanged.
    connect(m_ui->ProtocoleCb, &QComboBox::currentIndexChanged, this,
            &Parametrage::ProtocolChanged);
    for (const char* host : kServerHosts)
        m_ui->ServeurCb->addItem(QLatin1String(host));
    // The style is kept as a member because setStyle does not give the widget ownership of it.
    m_passwordStyle = std::make_unique<StarPasswordStyle>();
    m_ui->Txt2->setStyle(m_passwordStyle.get());
    m_ui->PhraseTxt->setStyle(m_passwordStyle.get());
    connect(m_ui->CleBtn, &QToolButton::clicked, this, &Parametrage::ChooseKeyFile);
    connect(m_ui->CleTxt, &QLineEdit::textChanged, this, &Parametrage::TestBoutonConnexion);
    m_ui->BalloonChk->setChecked(ReadOption(Option::InfoBulles));
    // The local zone's offset is shown in the label, and its name in the tool tip.
    const CTimeZone localZone;
    m_ui->FuseauLbl->setText(LocalZoneCaption(localZone.OffsetT()));
    m_ui->FuseauLbl->setToolTip(localZone.NameDaylight());
    m_ui->FuseauCb->addItems(TimeZoneEntries());

    connect(m_ui->Bouton0, &QPushButton::clicked, this, [this] {
        // Enter in a field confirms without leaving it: take what it holds first.
        if (QWidget* field = FieldOf(focusWidget()); m_help.contains(field))
            FieldLeft(field);
        // On a bad port the dialog stays open, explains why, and puts the focus on the port box.
        if (const qint64 port = ParseLenientInt(m_ui->Txt6->text()); !IsPort(port)) {
            CenteredMessageBox(this, PortRefusal(port), MsgStyle::kExclamation, windowTitle());
            m_ui->Txt6->setFocus();
            return;
        }
        // Set only on acceptance; Fill clears it again.
        m_tag = QStringLiteral("1");
        accept();
    });
    connect(m_ui->Bouton1, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->Bouton3, &QPushButton::clicked, this, [this] {
        // The count and the test both go through WithTypedSettings, so both ask for a missing
        // password the same way.
        WithTypedSettings([this](const RemoteSettings& settings) { CountSite(settings); });
    });
    connect(m_ui->Bouton2, &QPushButton::clicked, this, [this] {
        WithTypedSettings([this](const RemoteSettings& settings) {
            OpenWindow(new TestConnect(settings, this), this);
        });
    });
    ConnectFieldHelp();
}

// The site's count, with the fields as typed, saved or not.
void Parametrage::CountSite(const RemoteSettings& settings) {
    const ProfileEditorFields typed = Fields();
    StatSite::Opening opening;
    opening.settings = settings;
    const QString subdomain = typed.subdomain.trimmed();
    // Gives "[sub] user@host", or "user@host" when no subdomain is typed; the host comes from the
    // settings, not from the raw field.
    opening.accountLabel =
        (subdomain.isEmpty() ? QString() : QLatin1Char('[') + subdomain + QStringLiteral("] ")) +
        typed.login.trimmed() + QLatin1Char('@') + opening.settings.host;
    opening.wholeSite = true;
    opening.subdomain = subdomain;
    OpenWindow(new StatSite(std::move(opening), this), this);
}

void Parametrage::WithTypedSettings(const std::function<void(const RemoteSettings&)>& go) {
    RemoteSettings settings = TypedSettings(Fields());
    // SFTP with a key file can connect without a password.
    const bool key = settings.protocol == RemoteProtocol::Sftp && !settings.keyFile.isEmpty();
    // With a password or a key, the action runs at once, with no prompt.
    if (!settings.password.isEmpty() || key) {
        go(settings);
        return;
    }
    // A profile that keeps no password: asked, as a connection would, for this run.
    const ConnectionProfile account = TypedAccount();
    // No keyring box is offered here. The settings are copied into the callback and set on the
    // copy, which is why the lambda is mutable.
    OpenWindow(new MotDePasseFrm(AccountLabel(account), false, false, this), this,
               std::function<void(MotDePasseFrm&, int)>(
                   [account, settings, go](MotDePasseFrm& asked, int result) mutable {
                       // A cancelled prompt runs nothing.
                       if (result != QDialog::Accepted)
                           return;
                       // Remembered for the session, so the next test or count finds it through
                       // SessionPassword in TypedSettings and does not ask again.
                       RememberForSession(AccountKey(account), asked.Password());
                       settings.password = asked.Password();
                       go(settings);
                   }));
}

void Parametrage::ConnectFieldHelp() {
    // The fields whose focus changes matter. The server box is an editable drop-down: the
    // focus is the drop-down's, not its line's.
    const auto help = [](QLabel* label, const QString& text) {
        // The balloon title is the label's current text.
        return Help{label->text(), text};
    };
    m_help = {
        {m_ui->ServeurCb,
         help(m_ui->Lbl0, QStringLiteral("L'adresse du serveur où vous disposez d'un compte FTP"))},
        {m_ui->Txt1,
         help(m_ui->Lbl1, QStringLiteral("Votre login, celui-ci est souvent le même que celui que "
                                         "vous utilisez pour vous connecter à Internet"))},
        {m_ui->Txt2, help(m_ui->Lbl2, QStringLiteral("Votre mot de passe, celui-ci est souvent le "
                                                     "même que celui que vous utilisez pour vous "
                                                     "connecter à Internet"))},
        {m_ui->Txt3,
         help(m_ui->Lbl3, QStringLiteral("(Optionnel) Nom du sous-domaine, ex: download\n\nSi vous "
                                         "ne le connaissez pas, laissez cette zone vide."))},
        {m_ui->Txt4, help(m_ui->Lbl4, QStringLiteral("(Optionnelle) Adresse de visite de votre "
                                                     "site, ex: http://monsite.example.fr\n\n"
                                                     "Cette adresse sert de préfixe pour la "
                                                     "fonction 'Copier l'adresse dans le "
                                                     "presse-papiers'."))},
        {m_ui->Txt5, help(m_ui->Lbl5, QStringLiteral("(Optionnelle) Vous pouvez inscrire une "
                                                     "description ou un commentaire sur cette "
                                                     "connexion."))},
        {m_ui->Txt6, help(m_ui->Lbl6, QStringLiteral("(Optionnelle) Numéro du port FTP utilisé (0 "
                                                     "pour la valeur par défaut)."))},
    };
    for (QWidget* field : m_help.keys())
        field->installEventFilter(this);
    m_ui->Txt4->installEventFilter(this);
}

Parametrage::~Parametrage() = default;

// The field a focus widget belongs to: the server box's line stands for the box.
QWidget* Parametrage::FieldOf(QWidget* widget) const {
    // An editable drop-down's focus can land on its inner line; that line counts as the box.
    if (widget && widget == m_ui->ServeurCb->lineEdit())
        return m_ui->ServeurCb;
    return widget;
}

void Parametrage::Fill(const ConnectionProfile& profile) {
    // Cleared so a reused editor starts out not accepted.
    m_tag.clear();
    ShowProtocol(profile.protocol);
    m_ui->ServeurCb->setEditText(profile.server);
    m_ui->Txt1->setText(profile.login);
    // The file's password only: one the keyring gave or the user typed for this run stays out
    // of the editor, or saving would put it in the file.
    m_heldPassword = profile.password;
    m_ui->TrousseauChk->setChecked(profile.keyring);
    // The keyring's password is never shown here, not even as stars: said instead.
    m_ui->Txt2->setPlaceholderText(profile.keyring && profile.password.isEmpty()
                                       ? QStringLiteral("gardé dans le trousseau du système")
                                       : QString());
    m_ui->CleTxt->setText(profile.keyFile);
    m_ui->PhraseTxt->setText(profile.keyPassphrase);
    m_ui->Txt3->setText(profile.subdomain);
    // Must follow m_heldPassword: it shows the decoy only when a password is held.
    InitPWTxt();
    m_ui->Txt4->setText(profile.publicAddress);
    m_ui->Txt5->setPlainText(profile.description);
    m_ui->Txt6->setText(QString::number(profile.port));
    m_ui->NomCompletChk->setChecked(profile.fullPaths);
    m_ui->VerifChk->setChecked(profile.verifyAddresses);
    m_ui->ConnexionsSpin->setValue(profile.connections);
    if (m_ui->Txt4->text().isEmpty())
        m_ui->Txt4->setText(QStringLiteral("http://"));
    InitFuseauCb(profile.timeZoneOn, profile.timeZoneOffset);
    (profile.transferMode == 0 ? m_ui->TransfertOpt0 : m_ui->TransfertOpt1)->setChecked(true);
    // Enables the test and count buttons according to the server and login just loaded.
    TestBoutonConnexion();
}

ProfileEditorFields Parametrage::Fields() const {
    ProfileEditorFields fields;
    fields.server = m_ui->ServeurCb->currentText();
    fields.login = m_ui->Txt1->text();
    // Typed and confirmed at once (Enter in the field): the field has not been left yet.
    const QString typed = m_ui->Txt2->text();
    // For example, with a held password shown as the decoy and left unchanged, the held password
    // is returned; text typed over it is returned even before the field is left.
    fields.password = typed.isEmpty() || typed == Decoy() ? m_heldPassword : typed;
    fields.port = m_ui->Txt6->text();
    fields.subdomain = m_ui->Txt3->text();
    fields.publicAddress = m_ui->Txt4->text();
    fields.fullPaths = m_ui->NomCompletChk->isChecked();
    fields.verifyAddresses = m_ui->VerifChk->isChecked();
    fields.connections = m_ui->ConnexionsSpin->value();
    fields.keyring = m_ui->TrousseauChk->isChecked();
    fields.description = m_ui->Txt5->toPlainText();
    fields.timeZoneEntry =
        m_ui->FuseauCb->currentIndex() >= 0 ? m_ui->FuseauCb->currentText() : QString();
    fields.passive = m_ui->TransfertOpt0->isChecked();
    fields.protocol = Protocol();
    fields.keyFile = m_ui->CleTxt->text();
    fields.keyPassphrase = m_ui->PhraseTxt->text();
    return fields;
}

RemoteSettings Parametrage::TypedSettings(const ProfileEditorFields& typed) const {
    // The server is trimmed here; typed.server is not used.
    RemoteSettings settings =
        TestConnect::SettingsFromEditor(m_ui->ServeurCb->currentText().trimmed(), typed.login,
                                        typed.password, typed.port, typed.passive, typed.protocol);
    // The key file and passphrase reach the settings only for SFTP.
    if (typed.protocol == RemoteProtocol::Sftp) {
        settings.keyFile = TrimBlanks(typed.keyFile);
        settings.keyPassphrase = typed.keyPassphrase;
    }
    // A password kept in the keyring or asked at connection: the one this run has for the
    // account, if any.
    if (settings.password.isEmpty())
        settings.password = SessionPassword(AccountKey(TypedAccount()));
    return settings;
}

void Parametrage::ChooseKeyFile() {
    const QString current = m_ui->CleTxt->text().trimmed();
    // Opens in ~/.ssh when no key is set, otherwise in the current key's folder.
    QFileDialog dialog(this, QStringLiteral("Clé privée"),
                       current.isEmpty() ? QDir::home().filePath(QStringLiteral(".ssh"))
                                         : QFileInfo(current).absolutePath());
    // Qt's own dialog is used so that the filter, which includes hidden files, takes effect.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setFilter(QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_ui->CleTxt->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

void Parametrage::ShowKeyRows() {
    // A private key is an SSH matter: its rows show for SFTP only, where the FTP transfer mode
    // means nothing.
    const bool ssh = Protocol() == RemoteProtocol::Sftp;
    for (QWidget* widget :
         {static_cast<QWidget*>(m_ui->LblCle), static_cast<QWidget*>(m_ui->CleTxt),
          static_cast<QWidget*>(m_ui->CleBtn), static_cast<QWidget*>(m_ui->LblPhrase),
          static_cast<QWidget*>(m_ui->PhraseTxt)})
        widget->setVisible(ssh);
    // The port label names SSH or FTP to match the protocol.
    m_ui->Lbl6->setText(ssh ? QStringLiteral("Port SSH :") : QStringLiteral("Port FTP :"));
    for (QWidget* widget :
         {static_cast<QWidget*>(m_ui->Lbl9), static_cast<QWidget*>(m_ui->TransfertOpt0),
          static_cast<QWidget*>(m_ui->TransfertOpt1)})
        widget->setEnabled(!ssh);
}

RemoteProtocol Parametrage::Protocol() const {
    // Turns the item's int data back into the protocol.
    return static_cast<RemoteProtocol>(m_ui->ProtocoleCb->currentData().toInt());
}

void Parametrage::ShowProtocol(RemoteProtocol protocol) {
    int index = m_ui->ProtocoleCb->findData(static_cast<int>(protocol));
    // A protocol missing from the list is added at the end so it can still be shown.
    if (index < 0) {
        m_ui->ProtocoleCb->addItem(ProtocolCaption(protocol), static_cast<int>(protocol));
        index = m_ui->ProtocoleCb->count() - 1;
    }
    // Recorded before the quiet change: ProtocolChanged compares the port against this protocol's
    // usual one.
    m_shownProtocol = protocol;
    // Blocks the change signal, so loading a profile never rewrites its port.
    const QSignalBlocker quiet(m_ui->ProtocoleCb);
    m_ui->ProtocoleCb->setCurrentIndex(index);
    ShowKeyRows();
}

void Parametrage::ProtocolChanged() {
    // The port follows the protocol only while it is the previous protocol's usual one: a
    // port the person chose stays.
    const RemoteProtocol protocol = Protocol();
    // For example, with the port equal to the old protocol's usual port, switching to a protocol
    // with a different usual port puts that one in; any other port is left as it is.
    if (ParseLenientInt(m_ui->Txt6->text()) == UsualPort(m_shownProtocol) &&
        UsualPort(protocol) != UsualPort(m_shownProtocol))
        m_ui->Txt6->setText(QString::number(UsualPort(protocol)));
    m_shownProtocol = protocol;
    ShowKeyRows();
    TestBoutonConnexion();
}

void Parametrage::InitPWTxt() {
    // Shows the decoy while a password is held, nothing otherwise.
    m_ui->Txt2->setText(m_heldPassword.isEmpty() ? QString() : Decoy());
}

void Parametrage::InitFuseauCb(bool on, int offset) {
    m_ui->FuseauCb->setCurrentIndex(TimeZoneEntryIndex(on, offset));
}

ConnectionProfile Parametrage::TypedAccount() const {
    ConnectionProfile account;
    account.protocol = Protocol();
    account.server = TrimBlanks(m_ui->ServeurCb->currentText());
    account.login = TrimBlanks(m_ui->Txt1->text());
    // The port is parsed leniently and narrowed to int.
    account.port = static_cast<int>(ParseLenientInt(m_ui->Txt6->text()));
    return account;
}

void Parametrage::TestBoutonConnexion() {
    // A password left empty is asked when the test or the count starts, as a connection asks
    // it: a server and a login are enough.
    const bool complete = !TrimBlanks(m_ui->Txt1->text()).isEmpty() &&
                          !TrimBlanks(m_ui->ServeurCb->currentText()).isEmpty();
    m_ui->Bouton2->setEnabled(complete);
    m_ui->Bouton3->setEnabled(complete);
}

void Parametrage::ShowBalloon(QWidget* field) {
    // The checkbox is read each time, so ticking it takes effect at the next focus change.
    if (!m_ui->BalloonChk->isChecked())
        return;
    // A field without a help entry gets an empty Help.
    const Help help = m_help.value(field);
    BalloonTip::ShowAt(field, help.title, help.text);
}

void Parametrage::FieldLeft(QWidget* field) {
    BalloonTip::HideFor(field);
    if (field == m_ui->ServeurCb) {
        // The server name is lowercased when the box is left.
        m_ui->ServeurCb->setEditText(m_ui->ServeurCb->currentText().toLower());
    } else if (field == m_ui->Txt2) {
        // Leaving the box empty keeps the held password; only new text replaces it.
        if (!m_ui->Txt2->text().isEmpty())
            m_heldPassword = m_ui->Txt2->text();
        // Puts the decoy back, or nothing when no password is held.
        InitPWTxt();
    } else if (field == m_ui->Txt4) {
        // One final "/" goes; a bare "http://" stays as it is.
        m_ui->Txt4->setText(TidyPublicAddress(m_ui->Txt4->text()));
    }
    // Any field left may change the server or login, so the buttons are checked again.
    TestBoutonConnexion();
}

bool Parametrage::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::FocusIn:
        // The held password stays until new text is typed and the field is left.
        if (field == m_ui->Txt2)
            m_ui->Txt2->clear(); // a new password is typed from scratch
        ShowBalloon(field);
        break;
    case QEvent::FocusOut:
        // A popup (the drop-down's list, a menu) takes the focus for a moment only.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            FieldLeft(field);
        break;
    case QEvent::KeyPress:
        // A "\" typed in the public address is a "/".
        if (field == m_ui->Txt4 && static_cast<QKeyEvent*>(event)->text() == QLatin1String("\\")) {
            // Inserted at the cursor; returning true drops the backslash key.
            m_ui->Txt4->insert(QStringLiteral("/"));
            return true;
        }
        break;
    default:
        break;
    }
    // Every other event carries on to the base class.
    return QDialog::eventFilter(watched, event);
}

void Parametrage::done(int result) {
    // The balloon choice is saved however the dialog closes.
    WriteOption(Option::InfoBulles, m_ui->BalloonChk->isChecked());
    // Closes any balloon still open, so none outlives the dialog.
    if (BalloonTip* tip = BalloonTip::Shown())
        tip->close();
    QDialog::done(result);
}

} // namespace kestrane
