// The profile editor: the held password and its decoy, field behaviour, and what OK and
// Annuler leave in the settings file.
#include "ModalHelpers.h"
#include "TestDataFolder.h"
#include "profiles/ConnectionProfile.h"
#include "profiles/Parametrage.h"
#include "send/EnvoiFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

namespace {

void Focus(QWidget* field) {
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(field, &in);
}

void Leave(QWidget* field) {
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(field, &out);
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
        QLineEdit* password = Box(editor, 2);
        Focus(password);
        QCOMPARE(password->text(), QString()); // a new one is typed from scratch
        Leave(password);
        QCOMPARE(editor.HeldPassword(), u"secret"_s); // left empty: the held one stays
        QCOMPARE(password->text(), Parametrage::Decoy());

        Focus(password);
        password->setText(u"nouveau"_s);
        Leave(password);
        QCOMPARE(editor.HeldPassword(), u"nouveau"_s);
        QCOMPARE(password->text(), Parametrage::Decoy());
        QCOMPARE(editor.Fields().password, u"nouveau"_s);

        Parametrage empty;
        empty.Fill(ConnectionProfile{});
        QCOMPARE(Box(empty, 2)->text(), QString());
    }

    void fieldBehaviour() {
        Parametrage editor;
        editor.Fill(ConnectionProfile{});
        auto* server = editor.findChild<QComboBox*>(u"ServeurCb"_s);
        QCOMPARE(server->count(), 12);
        server->setEditText(u"FTP.Example.FR"_s);
        Leave(server->lineEdit());
        QCOMPARE(server->currentText(), u"ftp.example.fr"_s);

        QLineEdit* address = Box(editor, 4);
        address->clear();
        for (const QString& key : {u"h"_s, u"\\"_s, u"x"_s}) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
            QApplication::sendEvent(address, &press);
        }
        QCOMPARE(address->text(), u"h/x"_s);
        address->setText(u"  http://example.fr/  "_s);
        Leave(address);
        QCOMPARE(address->text(), u"http://example.fr"_s);
    }

    void okSavesAndReloads() {
        WriteSetting(u"Profil standard"_s, u"FuseauHoraire"_s, u"20"_s);
        EnvoiFrm window;
        WhenModal<Parametrage>([](Parametrage* editor) {
            Box(*editor, 1)->setText(u" nouveau "_s);
            editor->findChild<QPlainTextEdit*>(u"Txt5"_s)->setPlainText(u"lundi\nmardi"_s);
            editor->findChild<QPushButton*>(u"Bouton0"_s)->click();
        });
        window.EditProfile();
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"Login"_s), u"nouveau"_s);
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"FuseauHoraire"_s), u"0"_s);
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"Publique"_s), u"http://"_s);
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"Description"_s), u"lundi~mardi"_s);
        QCOMPARE(CurrentProfile().password, u"secret"_s); // stored again, scrambled
        QVERIFY(!SettingsFileBytes().contains("secret"));
        QCOMPARE(CurrentProfile().login, u"nouveau"_s);
        QCOMPARE(window.findChild<QLineEdit*>(u"Txt0"_s)->text(), u"nouveau@ftp.example.fr"_s);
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
