// The profile editor: the held password and its decoy, field behaviour, and what OK and
// Annuler leave in the settings file.
#include "Mnemonics.h"
#include "ModalHelpers.h"
#include "TestDataFolder.h"
#include "profiles/ConnectionProfile.h"
#include "profiles/Parametrage.h"
#include "remote/FtpControl.h"
#include "send/EnvoiFrm.h"
#include "ui/BalloonTip.h"
#include "ui/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

namespace {

// Shows the editor and waits until it has the keyboard, as when a person opens it.
bool Open(Parametrage& editor) {
    editor.show();
    editor.activateWindow();
    return QTest::qWaitForWindowActive(&editor);
}

// Moves the focus on with the Tab key from whatever has it.
void Tab() {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
}

QLineEdit* Box(QWidget& window, int index) {
    return window.findChild<QLineEdit*>(u"Txt%1"_s.arg(index));
}

} // namespace

class TestParametrage : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_data;

private slots:
    void init() { m_data = UseFreshDataFolder(); }

    void fillsFromTheProfile() {
        ConnectionProfile profile;
        profile.server = u"ftp.example.fr"_s;
        profile.login = u"moi"_s;
        profile.password = u"secret"_s;
        profile.port = 21;
        profile.timeZoneOffset = 20; // has no entry
        Parametrage editor;
        editor.Fill(profile);
        QCOMPARE(editor.windowTitle(), u"Paramétrage du Transfert"_s);
        QCOMPARE(Box(editor, 2)->text(), u"Evmvx Ktkkvjk"_s);
        QCOMPARE(Box(editor, 4)->text(), u"http://"_s);
        QCOMPARE(Box(editor, 6)->text(), u"21"_s);
        QCOMPARE(editor.findChild<QComboBox*>(u"FuseauCb"_s)->currentIndex(), -1);
        QVERIFY(editor.findChild<QPushButton*>(u"Bouton2"_s)->isEnabled());
        QVERIFY(editor.findChild<QPushButton*>(u"Bouton3"_s)->isEnabled());
        QVERIFY(
            editor.findChild<QLabel*>(u"FuseauLbl"_s)->text().startsWith(u"(Heure locale: GMT"_s));

        profile.login.clear();
        editor.Fill(profile);
        QVERIFY(!editor.findChild<QPushButton*>(u"Bouton2"_s)->isEnabled());
    }

    void heldPasswordAndDecoy() {
        ConnectionProfile profile;
        profile.password = u"secret"_s;
        Parametrage editor;
        editor.Fill(profile);
        QVERIFY(Open(editor));
        QLineEdit* password = Box(editor, 2);
        Box(editor, 1)->setFocus();
        Tab();
        QCOMPARE(QApplication::focusWidget(), password);
        QCOMPARE(password->text(), QString()); // a new one is typed from scratch
        Tab();
        QCOMPARE(editor.HeldPassword(), u"secret"_s); // left empty: the held one stays
        QCOMPARE(password->text(), Parametrage::Decoy());

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTest::keyClicks(password, u"nouveau"_s);
        Tab();
        QCOMPARE(editor.HeldPassword(), u"nouveau"_s);
        QCOMPARE(password->text(), Parametrage::Decoy());
        QCOMPARE(editor.Fields().password, u"nouveau"_s);
        // What is typed shows as "*", as the design has it.
        QCOMPARE(
            password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password),
            int('*'));

        Parametrage empty;
        empty.Fill(ConnectionProfile{});
        QCOMPARE(Box(empty, 2)->text(), QString());
    }

    // Each field's rule runs when the focus leaves it by the keyboard, the server box's too
    // (an editable drop-down whose focus is the drop-down's, not its line's).
    void focusLossRules() {
        Parametrage editor;
        ConnectionProfile profile;
        profile.login = u"moi"_s;
        profile.password = u"secret"_s;
        editor.Fill(profile);
        QVERIFY(Open(editor));
        auto* server = editor.findChild<QComboBox*>(u"ServeurCb"_s);
        auto* test = editor.findChild<QPushButton*>(u"Bouton2"_s);
        QCOMPARE(server->count(), 12);
        QVERIFY(!test->isEnabled()); // no server yet
        server->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), u"LOCALHOST"_s);
        Tab();
        QCOMPARE(server->currentText(), u"localhost"_s);
        QVERIFY(test->isEnabled()); // the server was the last field filled

        QLineEdit* address = Box(editor, 4);
        address->setFocus();
        address->clear();
        QTest::keyClicks(address, u"  http:\\\\example.fr\\  "_s);
        QCOMPARE(address->text(), u"  http://example.fr/  "_s);
        Tab();
        QCOMPARE(address->text(), u"http://example.fr"_s);
        // The bare scheme offered for an empty address stays whole.
        address->setFocus();
        address->setText(u"http://"_s);
        Tab();
        QCOMPARE(address->text(), u"http://"_s);
    }

    // Balloon help stays with its field until the focus moves on, with the information icon.
    void balloonHelp() {
        Parametrage editor;
        editor.Fill(ConnectionProfile{});
        QVERIFY(Open(editor));
        editor.findChild<QCheckBox*>(u"BalloonChk"_s)->setChecked(true);
        editor.findChild<QComboBox*>(u"ServeurCb"_s)->setFocus();
        Tab();
        QCOMPARE(QApplication::focusWidget(), Box(editor, 1));
        QTRY_VERIFY(BalloonTip::Shown());
        QCOMPARE(BalloonTip::Shown()->Title(), u"Nom d'utilisateur :"_s);
        QVERIFY(BalloonTip::Shown()->Text().startsWith(u"Votre login"_s));
        QVERIFY(!BalloonTip::Shown()->findChild<QLabel*>()->pixmap().isNull()); // the icon
        // The mouse moving and a second going by do not take it away.
        QTest::mouseMove(&editor, QPoint(5, 5));
        QTest::qWait(1000);
        QVERIFY(BalloonTip::Shown());
        Tab();
        QTRY_COMPARE(BalloonTip::Shown()->Title(), u"Mot de passe :"_s);
        // A click on the tip reaches the field it covers.
        BalloonTip* tip = BalloonTip::Shown();
        QWidget* covered = nullptr;
        for (int i = 3; i <= 6 && !covered; ++i) {
            const QRect field(Box(editor, i)->mapToGlobal(QPoint(0, 0)), Box(editor, i)->size());
            if (tip->geometry().intersects(field))
                covered = Box(editor, i);
        }
        QVERIFY(covered);
        const QRect coveredRect(covered->mapToGlobal(QPoint(0, 0)), covered->size());
        const QPoint target = (tip->geometry() & coveredRect).center();
        QTest::mouseClick(tip, Qt::LeftButton, {}, tip->mapFromGlobal(target));
        QTRY_COMPARE(QApplication::focusWidget(), covered);

        editor.findChild<QCheckBox*>(u"BalloonChk"_s)->setChecked(false);
        Tab();
        QTRY_VERIFY(!BalloonTip::Shown());
    }

    // Near the edge of the screen the tip stays on it.
    void balloonStaysOnTheScreen() {
        Parametrage editor;
        editor.Fill(ConnectionProfile{});
        QVERIFY(Open(editor));
        const QRect area = editor.screen()->availableGeometry();
        editor.move(area.right() - editor.frameGeometry().width() + 1,
                    area.bottom() - editor.frameGeometry().height() + 1);
        QTest::qWait(100);
        editor.findChild<QCheckBox*>(u"BalloonChk"_s)->setChecked(true);
        Box(editor, 6)->setFocus();
        QTRY_VERIFY(BalloonTip::Shown());
        QVERIFY2(area.contains(BalloonTip::Shown()->frameGeometry()),
                 qPrintable(u"%1 %2"_s.arg(BalloonTip::Shown()->frameGeometry().right())
                                .arg(BalloonTip::Shown()->frameGeometry().bottom())));
    }

    void okSavesAndReloads() {
        WriteSetting(u"Profil standard"_s, u"FuseauHoraire"_s, u"20"_s);
        EnvoiFrm window;
        WhenModal<Parametrage>([](Parametrage* editor) {
            Box(*editor, 1)->setText(u" nouveau "_s);
            editor->findChild<QPlainTextEdit*>(u"Txt5"_s)->setPlainText(u"lundi\nmardi"_s);
            auto* connections = editor->findChild<QSpinBox*>(u"ConnexionsSpin"_s);
            connections->setFocus();
            QTest::keyClick(connections, Qt::Key_Down); // 3, the default, down to 2
            editor->findChild<QPushButton*>(u"Bouton0"_s)->click();
        });
        window.EditProfile();
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"Connexions"_s), u"2"_s);
        QCOMPARE(CurrentProfile().connections, 2);
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"Login"_s), u"nouveau"_s);
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"FuseauHoraire"_s), u"0"_s);
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"Publique"_s), u"http://"_s);
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"Description"_s), u"lundi~mardi"_s);
        QCOMPARE(CurrentProfile().password, u"secret"_s); // stored again, scrambled
        QVERIFY(!SettingsFileBytes().contains("secret"));
        QCOMPARE(CurrentProfile().login, u"nouveau"_s);
        QCOMPARE(window.findChild<QLineEdit*>(u"Txt0"_s)->text(),
                 u"nouveau@ftp.example.fr (FTP)"_s);
    }

    // Choosing another protocol moves the port to its usual one only while the port is the
    // previous protocol's usual one; the choice is saved with the profile and shown.
    void protocolMovesTheUsualPort_data() {
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("downPresses"); // from FTP, in the list's order
        QTest::addColumn<QString>("expectedPort");
        QTest::addColumn<QString>("stored");
        QTest::newRow("21, explicit TLS keeps 21") << u"21"_s << 1 << u"21"_s << u"FTPES"_s;
        QTest::newRow("21, implicit TLS takes 990") << u"21"_s << 2 << u"990"_s << u"FTPS"_s;
        QTest::newRow("a chosen port stays") << u"2121"_s << 2 << u"2121"_s << u"FTPS"_s;
        QTest::newRow("0 stays the usual one") << u"0"_s << 2 << u"0"_s << u"FTPS"_s;
        QTest::newRow("21, SFTP takes 22") << u"21"_s << 3 << u"22"_s << u"SFTP"_s;
    }
    void protocolMovesTheUsualPort() {
        QFETCH(QString, port);
        QFETCH(int, downPresses);
        QFETCH(QString, expectedPort);
        QFETCH(QString, stored);
        EnvoiFrm window;
        WhenModal<Parametrage>([&](Parametrage* editor) {
            Box(*editor, 6)->setText(port);
            auto* protocols = editor->findChild<QComboBox*>(u"ProtocoleCb"_s);
            protocols->setFocus();
            for (int i = 0; i < downPresses; ++i)
                QTest::keyClick(protocols, Qt::Key_Down);
            QCOMPARE(Box(*editor, 6)->text(), expectedPort);
            editor->findChild<QPushButton*>(u"Bouton0"_s)->click();
        });
        window.EditProfile();
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"Protocole"_s), stored);
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"PortFTP"_s), expectedPort);
        QVERIFY(window.findChild<QLineEdit*>(u"Txt0"_s)->text().endsWith(u" ("_s + stored + u')'));

        // Back to plain FTP from implicit TLS's or SFTP's usual port: 21 again.
        WhenModal<Parametrage>([&](Parametrage* editor) {
            auto* protocols = editor->findChild<QComboBox*>(u"ProtocoleCb"_s);
            protocols->setFocus();
            QTest::keyClick(protocols, Qt::Key_Home);
            const bool usual = expectedPort == u"990"_s || expectedPort == u"22"_s;
            QCOMPARE(Box(*editor, 6)->text(), usual ? u"21"_s : expectedPort);
            editor->findChild<QPushButton*>(u"Bouton0"_s)->click();
        });
        window.EditProfile();
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"Protocole"_s), u"FTP"_s);
    }

    // The private key's rows show for SFTP only; the connection test needs a server and a login
    // (a password left empty is asked when it starts), and the key and its passphrase are kept
    // with the profile (the passphrase scrambled, as the password is).
    void privateKeyForSftp() {
        WriteSetting(u"Profil standard"_s, u"Password"_s, QString());
        EnvoiFrm window;
        WhenModal<Parametrage>([&](Parametrage* editor) {
            auto* key = editor->findChild<QLineEdit*>(u"CleTxt"_s);
            auto* passphrase = editor->findChild<QLineEdit*>(u"PhraseTxt"_s);
            auto* test = editor->findChild<QPushButton*>(u"Bouton2"_s);
            QVERIFY(!key->isVisible() && !passphrase->isVisible());
            auto* protocols = editor->findChild<QComboBox*>(u"ProtocoleCb"_s);
            protocols->setFocus();
            QTest::keyClick(protocols, Qt::Key_End);
            QVERIFY(key->isVisible() && passphrase->isVisible());
            editor->findChild<QComboBox*>(u"ServeurCb"_s)->setEditText(u"sftp.exemple.fr"_s);
            QVERIFY(test->isEnabled()); // a server and a login, no password
            key->setFocus();
            QTest::keyClicks(key, u"/home/moi/.ssh/id_ed25519"_s);
            passphrase->setFocus();
            QTest::keyClicks(passphrase, u"une phrase"_s);
            editor->findChild<QPushButton*>(u"Bouton0"_s)->click();
        });
        window.EditProfile();
        const QString section = u"Profil standard"_s;
        QCOMPARE(ReadSetting(section, u"Protocole"_s), u"SFTP"_s);
        QCOMPARE(ReadSetting(section, u"ClePrivee"_s), u"/home/moi/.ssh/id_ed25519"_s);
        QVERIFY(!SettingsFileBytes().contains("une phrase"));
        QCOMPARE(CurrentProfile().keyPassphrase, u"une phrase"_s);
        const RemoteSettings settings = SettingsOf(CurrentProfile());
        QCOMPARE(settings.keyFile, u"/home/moi/.ssh/id_ed25519"_s);
        QCOMPARE(settings.keyPassphrase, u"une phrase"_s);
    }

    void everyAltKeyHasOneMeaning() {
        Parametrage editor;
        editor.Fill(ConnectionProfile{});
        QCOMPARE(MnemonicClashes(&editor), QString());
    }

    void okRefusesWhatIsNotAPort() {
        Parametrage editor;
        editor.Fill(ConnectionProfile{});
        QVERIFY(Open(editor));
        Box(editor, 6)->setText(u"70000"_s);
        MessageBoxHook hook;
        editor.findChild<QPushButton*>(u"Bouton0"_s)->click();
        QCOMPARE(hook.Messages().size(), 1);
        QVERIFY(hook.Messages()[0].text.startsWith(u"Le port FTP 70000 n'est pas valable"_s));
        QVERIFY(editor.isVisible());
        QCOMPARE(editor.Tag(), QString());
        Box(editor, 6)->setText(u"2121"_s);
        editor.findChild<QPushButton*>(u"Bouton0"_s)->click();
        QCOMPARE(editor.Tag(), u"1"_s);
    }

    void cancelWritesOnlyTheBalloonOption() {
        EnvoiFrm window;
        const QByteArray before = SettingsFileBytes();
        WhenModal<Parametrage>([](Parametrage* editor) {
            Box(*editor, 1)->setText(u"autre"_s);
            editor->findChild<QCheckBox*>(u"BalloonChk"_s)->setChecked(true);
            editor->findChild<QPushButton*>(u"Bouton1"_s)->click();
        });
        window.EditProfile();
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"InfoBulles"_s), u"-1"_s);
        WriteSetting(u"Profil standard"_s, u"InfoBulles"_s, QString());
        QCOMPARE(SettingsFileBytes(), before);
    }
};

QTEST_MAIN(TestParametrage)
#include "tst_parametrage.moc"
