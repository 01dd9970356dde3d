// Adding, renaming, deleting and choosing profiles from the main window, with their name rules
// and messages.
#include "ModalHelpers.h"
#include "TestDataFolder.h"
#include "profiles/ChangeProfilFrm.h"
#include "profiles/ConnectionProfile.h"
#include "profiles/Parametrage.h"
#include "send/EnvoiFrm.h"
#include "ui/MessageBox.h"
#include "ui/NewDossierFrm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

namespace {

// Types `name` in the next name window and confirms it (or cancels when `name` is null).
void AnswerNameWindow(const QString& name, QString* shownText = nullptr) {
    // The handler runs later, when the window opens, after this function has returned, so it
    // captures `name` and `shownText` by value; a reference to the parameter would dangle by then.
    WhenModal<NewDossierFrm>([name, shownText](NewDossierFrm* window) {
        auto* box = window->findChild<QLineEdit*>(u"NewTxt"_s);
        // This records what the window proposed before anything is typed: renaming "Bureau" shows
        // "Bureau".
        if (shownText)
            *shownText = box->text();
        // A null string means cancel. The "blank" row's "   " is not null, so it is typed and
        // confirmed, while the "cancelled" row's QString() presses Bouton1.
        if (name.isNull()) {
            window->findChild<QPushButton*>(u"Bouton1"_s)->click();
            return;
        }
        // setText replaces the proposed text whole rather than adding to it.
        box->setText(name);
        window->findChild<QPushButton*>(u"Bouton0"_s)->click();
    });
}

// The names come back in combo order, so the comparisons also check that the standard profile
// stays first and a new one is appended.
QStringList Listed(EnvoiFrm& window) {
    auto* combo = window.findChild<QComboBox*>(u"ProfilCb"_s);
    QStringList names;
    for (int i = 0; i < combo->count(); ++i)
        names.append(combo->itemText(i));
    return names;
}

} // namespace

class TestProfileCommands : public QObject {
    Q_OBJECT
private:
    // Each init replaces the folder, and the unique_ptr destroys the previous QTemporaryDir.
    std::unique_ptr<QTemporaryDir> m_data;

private slots:
    // Every test starts from two profiles: "Bureau" with its own server, and the standard one
    // whose "Profil" key names the current profile as itself.
    void init() {
        m_data = UseFreshDataFolder();
        WriteSetting(u"Bureau"_s, u"Serveur"_s, u"ftp.bureau.fr"_s);
        WriteSetting(u"Profil standard"_s, u"Profil"_s, u"Profil standard"_s);
    }

    // An empty message means no message is expected, and an empty created name means no profile
    // appears. "  vacances " is trimmed and capitalised to "Vacances", and "bureau" clashes with
    // "Bureau" regardless of case.
    void adding_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("created");
        QTest::newRow("lower case") << u"maison"_s << QString() << u"Maison"_s;
        QTest::newRow("blanks around") << u"  vacances "_s << QString() << u"Vacances"_s;
        QTest::newRow("forbidden") << u"prm_site"_s << u"Nom de profil interdit !"_s << QString();
        QTest::newRow("existing") << u"bureau"_s << u"Ce nom de profil existe déjà !"_s
                                  << QString();
        QTest::newRow("blank") << u"   "_s << QString() << QString();
        QTest::newRow("cancelled") << QString() << QString() << QString();
    }
    void adding() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, created);
        EnvoiFrm window;
        MessageBoxHook hook;
        bool editorOpened = false;
        // Both handlers are set before AddProfile because it opens the name window and then the
        // editor modally and only returns once they close.
        AnswerNameWindow(typed);
        if (!created.isEmpty()) {
            WhenModal<Parametrage>([&](Parametrage* editor) {
                editorOpened = true;
                QCOMPARE(editor->Fields().server, u"ftp.example.fr"_s); // a copy of the current one
                // Rejecting the editor does not undo the creation; the checks below still find the
                // new profile, current and saved.
                editor->reject();
            });
        }
        window.AddProfile();

        // Each refused name gives exactly one message. Accepted, blank and cancelled names give
        // none.
        QCOMPARE(hook.Messages().size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) {
            QCOMPARE(hook.Messages()[0].text, message);
            QCOMPARE(hook.Messages()[0].style, 64);
            QCOMPARE(hook.Messages()[0].title, u"Ajouter un nouveau profil de connexion"_s);
        }
        if (created.isEmpty()) {
            // A refusal, a blank or a cancel leaves the list and the current profile as init made
            // them.
            QCOMPARE(Listed(window), (QStringList{u"Profil standard"_s, u"Bureau"_s}));
            QCOMPARE(CurrentProfile().name, u"Profil standard"_s);
            return;
        }
        QVERIFY(editorOpened);
        QCOMPARE(Listed(window), (QStringList{u"Profil standard"_s, u"Bureau"_s, created}));
        QCOMPARE(CurrentProfile().name, created);
        QCOMPARE(ReadSetting(created, u"Serveur"_s), u"ftp.example.fr"_s);
        // The standard section's "Profil" key follows the current profile.
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"Profil"_s), created);
    }

    void renaming() {
        EnvoiFrm window;
        MessageBoxHook hook;
        window.RenameProfile(); // the standard profile keeps its name
        QCOMPARE(hook.Messages().size(), 1);
        QCOMPARE(hook.Messages()[0].text,
                 u"Le profil 'Profil standard' ne doit pas être renommé !"_s);

        window.SelectProfile(u"Bureau"_s);
        QString shown;
        AnswerNameWindow(u"bureau"_s, &shown); // its own name: nothing happens
        window.RenameProfile();
        QCOMPARE(shown, u"Bureau"_s);
        // The count is still 1, so renaming to its own name in another case showed no refusal.
        QCOMPARE(hook.Messages().size(), 1);

        AnswerNameWindow(u"Profil standard"_s);
        window.RenameProfile();
        QCOMPARE(hook.Messages().last().text, u"Ce nom de profil existe déjà !"_s);

        AnswerNameWindow(u"travail"_s);
        window.RenameProfile();
        QCOMPARE(Listed(window), (QStringList{u"Profil standard"_s, u"Travail"_s}));
        QCOMPARE(CurrentProfile().name, u"Travail"_s);
        // The settings move with the name: "Travail" has Bureau's server, and the old section
        // reads back empty.
        QCOMPARE(ReadSetting(u"Travail"_s, u"Serveur"_s), u"ftp.bureau.fr"_s);
        QCOMPARE(ReadSetting(u"Bureau"_s, u"Serveur"_s), QString());
    }

    void deleting() {
        EnvoiFrm window;
        MessageBoxHook hook;
        window.DeleteProfile();
        QCOMPARE(hook.Messages()[0].text,
                 u"Le profil 'Profil standard' ne doit pas être effacé !"_s);

        window.SelectProfile(u"Bureau"_s);
        // The confirmation is answered with cancel, so both profiles must remain.
        hook.SetNextAnswer(MsgResult::kCancel);
        window.DeleteProfile();
        QCOMPARE(hook.Messages().last().text, u"Voulez-vous effacer le profil 'Bureau' ?"_s);
        QCOMPARE(hook.Messages().last().style, 33);
        QCOMPARE(Listed(window).size(), 2);

        hook.SetNextAnswer(MsgResult::kOk);
        // Once confirmed, the current profile falls back to the standard one, which is saved in
        // its "Profil" key and summarised in Txt0.
        window.DeleteProfile();
        QCOMPARE(Listed(window), QStringList{u"Profil standard"_s});
        QCOMPARE(CurrentProfile().name, u"Profil standard"_s);
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"Profil"_s), u"Profil standard"_s);
        QCOMPARE(window.findChild<QLineEdit*>(u"Txt0"_s)->text(), u"moi@ftp.example.fr (FTP)"_s);
    }

    void choosing() {
        EnvoiFrm window;
        WhenModal<ChangeProfilFrm>([](ChangeProfilFrm* chooser) {
            auto* tree = chooser->findChild<QTreeWidget*>(u"TV"_s);
            QCOMPARE(tree->currentItem()->text(0), u"Profil standard"_s);
            // Child 1 of the first top-level item is the one the checks below expect to be
            // "Bureau".
            tree->setCurrentItem(tree->topLevelItem(0)->child(1));
            chooser->findChild<QPushButton*>(u"Bouton0"_s)->click();
        });
        window.ChooseProfile();
        QCOMPARE(CurrentProfile().name, u"Bureau"_s);
        QCOMPARE(window.findChild<QComboBox*>(u"ProfilCb"_s)->currentText(), u"Bureau"_s);

        // Rejecting the chooser keeps the previous choice.
        WhenModal<ChangeProfilFrm>([](ChangeProfilFrm* chooser) { chooser->reject(); });
        window.ChooseProfile();
        QCOMPARE(CurrentProfile().name, u"Bureau"_s);
    }
};

QTEST_MAIN(TestProfileCommands)
#include "tst_profilecommands.moc"
