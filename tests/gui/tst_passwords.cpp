// Passwords kept out of the settings file, against a real server and GNOME's keyring in a D-Bus
// session of the test's own: a profile without a password asks for it (masked, once per run),
// a refused one is asked again; a password put in the keyring leaves the file, logs in without
// a question, and when the keyring loses it, it is asked with the offer to keep it again.
#include "FileBytes.h"
#include "ModalHelpers.h"
#include "TestDataFolder.h"
#include "TestFtpServer.h"
#include "TestKeyring.h"
#include "profiles/MotDePasseFrm.h"
#include "profiles/Parametrage.h"
#include "profiles/ProfileStore.h"
#include "profiles/TestConnect.h"
#include "secrets/PasswordVault.h"
#include "secrets/SessionPasswords.h"
#include "send/EnvoiFrm.h"
#include "settings/Settings.h"
#include "ui/MessageBox.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <curl/curl.h>

using namespace kestrane;
using namespace Qt::StringLiterals;

namespace {

const QString kSection = u"Profil standard"_s;

ConnectionProfile StandardProfile() {
    ConnectionProfile profile;
    profile.name = kSection;
    LoadProfile(profile);
    return profile;
}

// Types the password into the question, as a person does, ticking the keyring box or not.
void AnswerPassword(const QString& password, bool keep, bool* asked,
                    bool* offeredTicked = nullptr) {
    WhenModal<MotDePasseFrm>([=](MotDePasseFrm* window) {
        auto* field = window->findChild<QLineEdit*>(u"MotDePasseTxt"_s);
        auto* box = window->findChild<QCheckBox*>(u"MemoriserChk"_s);
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        if (offeredTicked)
            *offeredTicked = box->isChecked();
        QTest::keyClicks(field, password);
        if (box->isChecked() != keep)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        *asked = true;
        QTest::keyClick(field, Qt::Key_Return);
    });
}

} // namespace

class TestPasswords : public QObject {
    Q_OBJECT
public:
    TestPasswords(const TestKeyring& keyring, const QString& keyringProblem)
        : m_keyring(keyring), m_keyringProblem(keyringProblem) {}

private:
    TestFtpServer m_server{TestFtpServer::Kind::Pyftpdlib};
    const TestKeyring& m_keyring;
    QString m_keyringProblem; // empty when the keyring is up
    std::unique_ptr<QTemporaryDir> m_data;
    QTemporaryDir m_local;
    int m_serial = 0;

    // The standard profile pointed at the server with no password in the file.
    QString UseServerWithoutPassword() {
        WriteSetting(kSection, u"Serveur"_s, m_server.Host());
        WriteSetting(kSection, u"PortFTP"_s, QString::number(m_server.Port()));
        WriteQuotedSetting(kSection, u"Login"_s, m_server.User());
        WriteQuotedSetting(kSection, u"Password"_s, QString());
        const QString folder = u"/envoi%1"_s.arg(++m_serial);
        WriteSetting(kSection, u"Destination"_s, folder);
        QDir(m_server.RootPath()).mkpath(folder.mid(1));
        return m_server.RootPath() + folder;
    }

    // Stores a password in the keyring through the program's own way there; true once stored.
    bool PutInKeyring(const QString& account, const QString& password) {
        const auto stored = std::make_shared<bool>(false); // the answer may come after a timeout
        PasswordVault::Write(
            account, password, this,
            [stored](PasswordVault::Outcome outcome, const QString&, const QString&) {
                *stored = outcome == PasswordVault::Outcome::Done;
            });
        return QTest::qWaitFor([&] { return *stored; }, 5000);
    }

    // Puts a file on the list and presses "Envoyer"; true once it is on the server.
    bool SendOne(EnvoiFrm& window, const QString& target, const QString& name) {
        const QString path = m_local.filePath(name);
        WriteFileBytes(path, name.toUtf8());
        window.AddDroppedPaths({path});
        window.findChild<QPushButton*>(u"Bouton0"_s)->click();
        return QTest::qWaitFor(
            [&] { return QFile::exists(target + u'/' + name) && !window.Sending(); }, 20000);
    }

private slots:
    void initTestCase() {
        curl_global_init(CURL_GLOBAL_ALL);
        QString error;
        QVERIFY2(m_server.Start(&error), qPrintable(error));
    }
    void init() { m_data = UseFreshDataFolder(); }
    void cleanup() { ForgetSessionPassword(AccountKey(StandardProfile())); }

    // A profile without a password: asked at the first connection, masked; not asked again in
    // this run; never written to the file. A wrong one is refused and asked again.
    void missingPasswordIsAskedOncePerRun() {
        const QString target = UseServerWithoutPassword();
        MessageBoxHook hook;
        EnvoiFrm window;
        window.show();

        bool asked = false;
        AnswerPassword(u"faux"_s, false, &asked);
        const QString first = m_local.filePath(u"refus.txt"_s);
        WriteFileBytes(first, "refus");
        window.AddDroppedPaths({first});
        window.findChild<QPushButton*>(u"Bouton0"_s)->click();
        QTRY_VERIFY(asked);
        QTRY_VERIFY_WITH_TIMEOUT(!window.Sending() && !hook.Messages().isEmpty(), 20000);
        QVERIFY(hook.Messages().constLast().text.startsWith(u"Connection au site impossible"_s));
        QVERIFY(!QFile::exists(target + u"/refus.txt"_s));

        asked = false;
        AnswerPassword(m_server.Password(), false, &asked);
        QVERIFY(SendOne(window, target, u"un.txt"_s));
        QVERIFY(asked); // the refused one was not kept

        asked = false;
        QVERIFY(SendOne(window, target, u"deux.txt"_s));
        QVERIFY(!asked);
        QVERIFY(!SettingsFileBytes().contains(EncodePassword(m_server.Password()).toUtf8()));
        QCOMPARE(ReadSetting(kSection, u"Password"_s), QString());
    }

    // The editor puts the password in the keyring: the file lets it go only once the keyring
    // holds it, and the next connection takes it from there without a question. Taken away
    // from the keyring, it is asked, with the offer to keep it there again, and kept.
    void keyringRoundTrip() {
        if (!m_keyringProblem.isEmpty())
            QSKIP(qPrintable(m_keyringProblem));
        const QString target = UseServerWithoutPassword();
        WriteQuotedSetting(kSection, u"Password"_s, EncodePassword(u"ancien"_s));
        const QString account = AccountKey(StandardProfile());
        MessageBoxHook hook;
        EnvoiFrm window;
        window.show();

        WhenModal<Parametrage>([&](Parametrage* editor) {
            auto* field = editor->findChild<QLineEdit*>(u"Txt2"_s);
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, m_server.Password());
            auto* box = editor->findChild<QCheckBox*>(u"TrousseauChk"_s);
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
            QTest::mouseClick(editor->findChild<QPushButton*>(u"Bouton0"_s), Qt::LeftButton);
        });
        window.EditProfile();
        QTRY_COMPARE_WITH_TIMEOUT(m_keyring.Lookup(account), m_server.Password(), 10000);
        QTRY_COMPARE(ReadSetting(kSection, u"Password"_s), QString());
        QCOMPARE(ReadSetting(kSection, u"Trousseau"_s), u"-1"_s);
        QVERIFY(!SettingsFileBytes().contains(EncodePassword(m_server.Password()).toUtf8()));

        // A new run of the program: nothing in memory, the keyring gives it (a question would
        // hold the send).
        ForgetSessionPassword(account);
        QVERIFY(SendOne(window, target, u"du trousseau.txt"_s));

        // The entry taken away from the keyring by hand.
        QVERIFY(m_keyring.Clear(account));
        ForgetSessionPassword(account);
        bool asked = false;
        bool offeredTicked = false;
        AnswerPassword(m_server.Password(), true, &asked, &offeredTicked);
        QVERIFY(SendOne(window, target, u"redemandé.txt"_s));
        QVERIFY(asked);
        QVERIFY(offeredTicked);
        QTRY_COMPARE_WITH_TIMEOUT(m_keyring.Lookup(account), m_server.Password(), 10000);
        QCOMPARE(ReadSetting(kSection, u"Password"_s), QString());
        QVERIFY(hook.Messages().isEmpty());
    }

    // The keyring holds a password the server refuses (changed on the host since): it is not
    // tried again; the user is asked, with the offer to put the new one in the keyring.
    void refusedKeyringPasswordIsAskedAgain() {
        if (!m_keyringProblem.isEmpty())
            QSKIP(qPrintable(m_keyringProblem));
        const QString target = UseServerWithoutPassword();
        WriteSetting(kSection, u"Trousseau"_s, u"-1"_s);
        const QString account = AccountKey(StandardProfile());
        QVERIFY(PutInKeyring(account, u"ancien mot de passe"_s));
        MessageBoxHook hook;
        EnvoiFrm window;
        window.show();

        const QString first = m_local.filePath(u"refusé.txt"_s);
        WriteFileBytes(first, "refusé");
        window.AddDroppedPaths({first});
        window.findChild<QPushButton*>(u"Bouton0"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!hook.Messages().isEmpty(), 20000);
        QVERIFY(hook.Messages().constLast().text.startsWith(u"Connection au site impossible"_s));

        bool asked = false;
        bool offeredTicked = false;
        AnswerPassword(m_server.Password(), true, &asked, &offeredTicked);
        QVERIFY(SendOne(window, target, u"nouveau.txt"_s));
        QVERIFY(asked);
        QVERIFY(offeredTicked);
        QTRY_COMPARE_WITH_TIMEOUT(m_keyring.Lookup(account), m_server.Password(), 10000);
    }

    // The editor's connection test for a profile that keeps no password asks it, as a
    // connection does, and remembers it for this run.
    void editorTestAsksAMissingPassword() {
        UseServerWithoutPassword();
        Parametrage editor;
        editor.Fill(StandardProfile());
        editor.show();
        auto* test = editor.findChild<QPushButton*>(u"Bouton2"_s);
        QVERIFY(test->isEnabled());
        bool asked = false;
        AnswerPassword(m_server.Password(), false, &asked);
        QTest::mouseClick(test, Qt::LeftButton);
        QTRY_VERIFY(asked);
        QTRY_COMPARE(SessionPassword(AccountKey(StandardProfile())), m_server.Password());
        QTRY_VERIFY(qobject_cast<TestConnect*>(QApplication::activeModalWidget()));
        QApplication::activeModalWidget()->close();
    }

    // The command line, run as a script runs it (no display), reads the keyring's password.
    void commandLineReadsTheKeyring() {
        if (!m_keyringProblem.isEmpty())
            QSKIP(qPrintable(m_keyringProblem));
        // Under ThreadSanitizer the program's D-Bus and GLib threads, in libraries not built
        // for it, would be reported in its place.
        if (qEnvironmentVariableIsSet("TSAN_OPTIONS"))
            QSKIP("the keyring's libraries are not built for ThreadSanitizer");
        const QString target = UseServerWithoutPassword();
        WriteSetting(kSection, u"Trousseau"_s, u"-1"_s);
        QVERIFY(PutInKeyring(AccountKey(StandardProfile()), m_server.Password()));
        const QString file = m_local.filePath(u"script.txt"_s);
        WriteFileBytes(file, "script");
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"DISPLAY"_s);
        environment.remove(u"QT_QPA_PLATFORM"_s);
        program.setProcessEnvironment(environment); // the keyring's bus included
        program.start(QStringLiteral(KESTRANE_BINARY),
                      {u"--profil"_s, kSection, u"--envoyer"_s, file});
        QVERIFY(program.waitForFinished(30000));
        QVERIFY2(program.exitCode() == 0, program.readAllStandardError().constData());
        QCOMPARE(FileBytes(target + u"/script.txt"_s), QByteArray("script"));
    }
};

int main(int argc, char* argv[]) {
    // The keyring's bus becomes this process's session bus before the application starts.
    TestKeyring keyring;
    QString problem;
    if (!keyring.Start(&problem) && problem.isEmpty())
        problem = u"the keyring did not start"_s;
    QApplication app(argc, argv);
    TestPasswords test(keyring, problem);
    return QTest::qExec(&test, argc, argv);
}
#include "tst_passwords.moc"
