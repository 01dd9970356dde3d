// The profile chooser: the tree, the details of the selection and the details panel.
#include "TestDataFolder.h"
#include "profiles/ChangeProfilFrm.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

// Each test slot starts from a fresh data folder made in init, so settings written by one test
// never reach the next.
class TestChangeProfilFrm : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_data;
    // The profile names handed to every chooser; the tree keeps this order, so the root's child at
    // index 2 is "Photos".
    const QStringList m_names{u"Profil standard"_s, u"Blog"_s, u"Photos"_s};

private slots:
    void init() {
        // Only "Blog" gets connection details here; its description, stored with "~" between
        // parts, is expected back as separate lines in Txt2.
        m_data = UseFreshDataFolder();
        WriteSetting(u"Blog"_s, u"Serveur"_s, u"ftp.example.fr"_s);
        WriteQuotedSetting(u"Blog"_s, u"Login"_s, u"moi"_s);
        WriteSetting(u"Blog"_s, u"SDomain"_s, u"blog"_s);
        WriteSetting(u"Blog"_s, u"Destination"_s, u"/www/articles"_s);
        WriteSetting(u"Blog"_s, u"Description"_s, u"un~deux~trois"_s);
    }

    void detailsOfTheSelection() {
        // With AffDetailProfil at "-1" the description box starts visible, which lets the test
        // check its height.
        WriteSetting(u"Profil standard"_s, u"AffDetailProfil"_s, u"-1"_s); // details shown
        ChangeProfilFrm chooser(m_names, u"Blog"_s);
        chooser.show();
        auto* tree = chooser.findChild<QTreeWidget*>(u"TV"_s);
        // QTRY waits because the current item is set only after the window is shown.
        QTRY_VERIFY(tree->currentItem());
        QCOMPARE(chooser.findChild<QLabel*>(u"NbDirLbl"_s)->text(), u"Total : 3 connexions(s)"_s);
        QCOMPARE(tree->currentItem()->text(0), u"Blog"_s);
        QCOMPARE(chooser.findChild<QLineEdit*>(u"Pan"_s)->text(), u"Blog"_s);
        QCOMPARE(chooser.findChild<QLineEdit*>(u"Txt0"_s)->text(), u"[blog] moi@ftp.example.fr"_s);
        auto* description = chooser.findChild<QPlainTextEdit*>(u"Txt2"_s);
        QCOMPARE(description->toPlainText(), u"un\ndeux\ntrois"_s);
        QTRY_VERIFY(description->isVisible());
        // A scroll bar maximum of 0 means the box is tall enough for all three lines, with nothing
        // to scroll.
        QTRY_COMPARE(description->verticalScrollBar()->maximum(), 0); // three whole lines show
        auto* ok = chooser.findChild<QPushButton*>(u"Bouton0"_s);
        QVERIFY(ok->isEnabled());

        // Choosing the root empties Txt0 and disables Bouton0, so only a profile can be confirmed.
        tree->setCurrentItem(tree->topLevelItem(0)); // the root
        QCOMPARE(chooser.findChild<QLineEdit*>(u"Txt0"_s)->text(), QString());
        QVERIFY(!ok->isEnabled());

        tree->setCurrentItem(tree->topLevelItem(0)->child(2));
        ok->click();
        // After Bouton0 is clicked, Tag is "1" and Selection names the chosen profile.
        QCOMPARE(chooser.Tag(), u"1"_s);
        QCOMPARE(chooser.Selection(), u"Photos"_s);
    }

    // A starting name that is not in the list leaves the root current; rejecting then leaves Tag
    // empty.
    void unknownSelectionChoosesTheRoot() {
        ChangeProfilFrm chooser(m_names, u"Disparu"_s);
        chooser.show();
        auto* tree = chooser.findChild<QTreeWidget*>(u"TV"_s);
        QTRY_VERIFY(tree->currentItem());
        QCOMPARE(tree->currentItem()->text(0), u"Mes Connexions"_s);
        QVERIFY(!chooser.findChild<QPushButton*>(u"Bouton0"_s)->isEnabled());
        chooser.reject();
        QCOMPARE(chooser.Tag(), QString());
    }

    // Each click on Bouton2 flips the panel, its tooltip and the stored AffDetailProfil together,
    // so the choice is kept for the next opening.
    void detailsPanelToggles() {
        ChangeProfilFrm chooser(m_names, u"Blog"_s);
        chooser.show();
        auto* panel = chooser.findChild<QGroupBox*>(u"Cadre0"_s);
        auto* toggle = chooser.findChild<QToolButton*>(u"Bouton2"_s);
        // This test writes no AffDetailProfil, so the panel starts hidden.
        QTRY_VERIFY(panel->isHidden());
        QCOMPARE(toggle->toolTip(), u"Afficher les paramètres de connexion"_s);
        toggle->click();
        QVERIFY(!panel->isHidden());
        QCOMPARE(toggle->toolTip(), u"Masquer les paramètres de connexion"_s);
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"AffDetailProfil"_s), u"-1"_s);
        toggle->click();
        QVERIFY(panel->isHidden());
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"AffDetailProfil"_s), u"0"_s);
    }
};

QTEST_MAIN(TestChangeProfilFrm)
#include "tst_changeprofilfrm.moc"
