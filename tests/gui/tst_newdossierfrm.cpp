// The name window: typed separators dropped, the name trimmed, cancel leaves the tag empty.
#include "ui/NewDossierFrm.h"

#include <QClipboard>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

namespace {

// Types each character as a key press carrying that text, accents included.
void Type(QWidget* widget, const QString& text) {
    // Each key event carries key code 0 and only text, so accented characters such as É arrive as
    // text. The events are sent straight to the widget, whatever has the focus.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace

class TestNewDossierFrm : public QObject {
    Q_OBJECT
private slots:
    void typedNameIsFilteredAndTrimmed_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("inBox");
        QTest::addColumn<QString>("tag");
        // Columns are what is typed, what the box then shows, and Tag after OK. Slashes and
        // backslashes are dropped while typing and the colon stays; blanks stay in the box but are
        // trimmed from the tag, and a name of blanks alone gives an empty tag.
        QTest::newRow("slash") << u"a/b"_s << u"ab"_s << u"ab"_s;
        QTest::newRow("backslash") << u"c:\\d"_s << u"c:d"_s << u"c:d"_s;
        QTest::newRow("blanks around") << u"  photos  "_s << u"  photos  "_s << u"photos"_s;
        QTest::newRow("only blanks") << u"   "_s << u"   "_s << QString();
        QTest::newRow("empty") << QString() << QString() << QString();
        QTest::newRow("accents") << u"Été 2026"_s << u"Été 2026"_s << u"Été 2026"_s;
    }
    void typedNameIsFilteredAndTrimmed() {
        QFETCH(QString, typed);
        QFETCH(QString, inBox);
        QFETCH(QString, tag);
        NewDossierFrm window;
        window.show();
        auto* box = window.findChild<QLineEdit*>(u"NewTxt"_s);
        Type(box, typed);
        QCOMPARE(box->text(), inBox);
        // Bouton0 is OK; after it the window must be hidden.
        window.findChild<QPushButton*>(u"Bouton0"_s)->click();
        QCOMPARE(window.Tag(), tag);
        QVERIFY(!window.isVisible());
    }

    void cancelAndCloseBoxLeaveTheTag() {
        // Rejects the window both ways, with the Annuler button (Bouton1) and with the close box.
        // Tag was cleared beforehand and must stay empty even though "images" is in the box.
        for (const bool useCloseBox : {false, true}) {
            NewDossierFrm window;
            window.SetTag(QString());
            window.SetName(u"images"_s);
            window.show();
            if (useCloseBox)
                window.close();
            else
                window.findChild<QPushButton*>(u"Bouton1"_s)->click();
            QCOMPARE(window.Tag(), QString());
            QCOMPARE(window.result(), int(QDialog::Rejected));
        }
    }

    // Copy takes "index" (0 to 5); cut removes "index." (0 to 6) and leaves "html". Paste at
    // position 0 inserts "a/b\c" with its separators, unlike typing.
    void editButtonsUseTheClipboardAndPasteKeepsSeparators() {
        NewDossierFrm window;
        window.show();
        auto* box = window.findChild<QLineEdit*>(u"NewTxt"_s);
        box->setText(u"index.html"_s);
        box->setSelection(0, 5);
        window.findChild<QToolButton*>(u"Bouton3"_s)->click(); // Copier
        QCOMPARE(QGuiApplication::clipboard()->text(), u"index"_s);
        box->setSelection(0, 6);
        window.findChild<QToolButton*>(u"Bouton2"_s)->click(); // Couper
        QCOMPARE(box->text(), u"html"_s);
        QGuiApplication::clipboard()->setText(u"a/b\\c"_s);
        box->setCursorPosition(0);
        window.findChild<QToolButton*>(u"Bouton4"_s)->click(); // Coller
        QCOMPARE(box->text(), u"a/b\\chtml"_s);
        QCOMPARE(window.findChild<QToolButton*>(u"Bouton4"_s)->toolTip(), u"Coller"_s);
    }

    void captionsAsDesigned() {
        NewDossierFrm window;
        QCOMPARE(window.windowTitle(), u"Ajouter un dossier"_s);
        QCOMPARE(window.findChild<QGroupBox*>(u"Cadre"_s)->title(), u"Nom du dossier"_s);
        // The OK caption keeps its three trailing spaces; the ampersand marks the letter used with
        // Alt.
        QCOMPARE(window.findChild<QPushButton*>(u"Bouton0"_s)->text(), u"&OK   "_s);
        QCOMPARE(window.findChild<QPushButton*>(u"Bouton1"_s)->text(), u"&Annuler"_s);
    }

    void askNameReturnsTheConfirmedName() {
        // AskName is modal and blocks, so the code that answers it is queued first. Return
        // confirms, and the entered " nouveau " comes back trimmed as "nouveau".
        QTimer::singleShot(0, [] {
            QTRY_VERIFY(qobject_cast<NewDossierFrm*>(QApplication::activeModalWidget()));
            auto* window = qobject_cast<NewDossierFrm*>(QApplication::activeModalWidget());
            QCOMPARE(window->windowTitle(), u"Renommer le dossier"_s);
            QCOMPARE(window->findChild<QGroupBox*>(u"Cadre"_s)->title(), u"Nom du fichier"_s);
            auto* box = window->findChild<QLineEdit*>(u"NewTxt"_s);
            QCOMPARE(box->text(), u"ancien"_s);
            box->setText(u" nouveau "_s);
            QTest::keyClick(box, Qt::Key_Return);
        });
        QCOMPARE(NewDossierFrm::AskName(nullptr, u"Renommer le dossier"_s, u"Nom du fichier"_s,
                                        u"ancien"_s),
                 u"nouveau"_s);
    }
};

QTEST_MAIN(TestNewDossierFrm)
#include "tst_newdossierfrm.moc"
