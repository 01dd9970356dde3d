// Messages centred over their owner, the test hook, and the progress bars.
#include "ui/MessageBox.h"
#include "ui/ProgressBar.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

namespace {

// Runs `check` on the message box once it is shown, then presses `button` on it.
void WhenBoxShows(std::function<void(QMessageBox*)> check, QMessageBox::StandardButton button) {
    // A zero-delay timer runs once control reaches the event loop, which here is the modal loop
    // started by CenteredMessageBox. It has to be queued before that call because the call blocks
    // until the box is answered.
    QTimer::singleShot(0, [check, button] {
        QMessageBox* box = nullptr;
        // Polls, while processing events, until the active modal widget is a QMessageBox, and
        // keeps a pointer to it in box.
        QTRY_VERIFY((box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())));
        QTRY_VERIFY(box->isVisible());
        check(box);
        // The button must be one the box's style offers; clicking it closes the box and becomes
        // the answer that CenteredMessageBox returns.
        box->button(button)->click();
    });
}

} // namespace

class TestMessageBox : public QObject {
    Q_OBJECT
private slots:
    // Rows cover an owner in the middle of the screen, one at x = -150 that is 200 wide and so has
    // only 50 pixels on screen, and a text long enough to wrap.
    void centredOnASmallOwnerEvenOffScreen_data() {
        QTest::addColumn<QPoint>("ownerPos");
        QTest::addColumn<QString>("message");
        QTest::newRow("middle of the screen") << QPoint(300, 200) << u"Fichier envoyé."_s;
        QTest::newRow("near the left edge") << QPoint(-150, 10) << u"Fichier envoyé."_s;
        // A long text wraps once the box is laid out: it is centred with its final size.
        QString summary = u"12 fichiers n'ont pas pu être supprimés :"_s;
        for (int i = 0; i < 12; ++i)
            summary += u"\nun-nom-de-fichier-assez-long-numero-%1.html — 550 Deleting this file "
                       "is not allowed by the server's own rules."_s.arg(i);
        QTest::newRow("a long text") << QPoint(300, 200) << summary;
    }
    void centredOnASmallOwnerEvenOffScreen() {
        QFETCH(QPoint, ownerPos);
        QFETCH(QString, message);
        QWidget owner;
        // At 200×120 the owner is smaller than the box, so a centred box overhangs it on every
        // side.
        owner.setGeometry(QRect(ownerPos, QSize(200, 120)));
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));

        QPoint centre;
        QString title;
        QString text;
        WhenBoxShows(
            [&](QMessageBox* box) {
                // Once laid out (a long text wraps only then) and decorated.
                const bool settled = QTest::qWaitFor(
                    [&] {
                        // Centres may differ by at most 2 pixels in Manhattan distance; the wait
                        // gives up after 1000 ms and leaves the judgement to the check after the
                        // call.
                        return (box->frameGeometry().center() - owner.frameGeometry().center())
                                   .manhattanLength() <= 2;
                    },
                    1000);
                Q_UNUSED(settled); // the comparison below tells
                centre = box->frameGeometry().center();
                title = box->windowTitle();
                text = box->text();
            },
            QMessageBox::Ok);
        const int answer = CenteredMessageBox(&owner, message, 64, QString());

        QCOMPARE(answer, MsgResult::kOk);
        QCOMPARE(title, u"Message"_s);
        QCOMPARE(text, message);
        // The centre captured while the box was shown is compared after the call returns, when the
        // test can fail normally.
        QVERIFY2((centre - owner.frameGeometry().center()).manhattanLength() <= 2,
                 qPrintable(u"box centre %1,%2"_s.arg(centre.x()).arg(centre.y())));
    }

    void buttonsAndAnswers_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("expected");
        // Style numbers follow the row names: 33 gives OK/Cancel, 36 gives Yes/No, 48 gives an
        // exclamation box with OK.
        QTest::newRow("OK/Cancel, Cancel") << 33 << int(QMessageBox::Cancel) << MsgResult::kCancel;
        QTest::newRow("OK/Cancel, OK") << 33 << int(QMessageBox::Ok) << MsgResult::kOk;
        QTest::newRow("Yes/No, Yes") << 36 << int(QMessageBox::Yes) << MsgResult::kYes;
        QTest::newRow("Yes/No, No") << 36 << int(QMessageBox::No) << MsgResult::kNo;
        QTest::newRow("exclamation OK") << 48 << int(QMessageBox::Ok) << MsgResult::kOk;
    }
    void buttonsAndAnswers() {
        QFETCH(int, style);
        QFETCH(int, press);
        QFETCH(int, expected);
        QWidget owner;
        owner.show();
        // The check does nothing; only the button pressed matters.
        WhenBoxShows([](QMessageBox*) {}, static_cast<QMessageBox::StandardButton>(press));
        QCOMPARE(CenteredMessageBox(&owner, u"Question ?"_s, style, u"Titre"_s), expected);
    }

    void escapeCancelsOrSaysNo() {
        QWidget owner;
        owner.show();
        // Escape gives Cancel on an OK/Cancel box and No on a Yes/No box.
        for (const auto& [style, expected] :
             {std::pair{33, MsgResult::kCancel}, std::pair{36, MsgResult::kNo}}) {
            // A new timer is queued on each pass, because a single-shot timer fires once and each
            // pass opens its own box.
            QTimer::singleShot(0, [] {
                QTRY_VERIFY(QApplication::activeModalWidget());
                QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
            });
            QCOMPARE(CenteredMessageBox(&owner, u"?"_s, style), expected);
        }
    }

    // A short text under a long title: the box is wide enough for the title to show whole.
    void wideEnoughForItsTitle() {
        QWidget owner;
        owner.show();
        const QString title = u"Connexion au Site - un.serveur.assez.long.example.fr"_s;
        int width = 0;
        int needed = 0;
        WhenBoxShows(
            [&](QMessageBox* box) {
                // Both values are captured while the box is shown; the box must be strictly wider
                // than the title's advance in the box's own font.
                width = box->width();
                needed = box->fontMetrics().horizontalAdvance(title);
            },
            QMessageBox::Ok);
        CenteredMessageBox(&owner, u"Court."_s, MsgStyle::kExclamation, title);
        QVERIFY2(width > needed, qPrintable(u"%1 %2"_s.arg(width).arg(needed)));
    }

    void hookAnswersAndRecords() {
        QWidget owner;
        // While the hook exists, calls are answered from its queue and recorded. The owner is
        // never shown and no press is queued, yet each call returns.
        MessageBoxHook hook;
        hook.SetNextAnswer(MsgResult::kNo);
        QCOMPARE(CenteredMessageBox(&owner, u"Supprimer ?"_s, 36, u"Profil"_s), MsgResult::kNo);
        // Without a queued answer the style's default button answers.
        QCOMPARE(CenteredMessageBox(&owner, u"Supprimer ?"_s, 36 + 256, QString()), MsgResult::kNo);
        // A null owner is recorded too; the three calls give three entries in call order.
        QCOMPARE(CenteredMessageBox(nullptr, u"Info"_s, 64, QString()), MsgResult::kOk);
        QCOMPARE(hook.Messages().size(), 3);
        QCOMPARE(hook.Messages()[0].text, u"Supprimer ?"_s);
        QCOMPARE(hook.Messages()[0].title, u"Profil"_s);
        QCOMPARE(hook.Messages()[0].owner.data(), &owner);
        // The second call gave an empty title, which is recorded as "Message".
        QCOMPARE(hook.Messages()[1].title, u"Message"_s);
        QCOMPARE(hook.Messages()[2].style, 64);
    }

    // A failure's detail (what was said with the server) shows on demand and is copied whole;
    // copying is no answer: the box stays until a real button.
    void detailCopiedWithoutClosing() {
        const QString detail = u"> USER marie\n> PASS ****\n< 530 Login incorrect."_s;
        bool stayed = false;
        bool hasDetailedText = false;
        WhenBoxShows(
            [&](QMessageBox* box) {
                hasDetailedText = box->detailedText() == detail;
                // The copy button is found by its object name. After the click, a 50 ms wait lets
                // any close take effect before visibility is read.
                auto* copy = box->findChild<QAbstractButton*>(u"CopyDetail"_s);
                QVERIFY(copy);
                QTest::mouseClick(copy, Qt::LeftButton);
                QTest::qWait(50);
                stayed = box->isVisible();
            },
            QMessageBox::Ok);
        const int answer = CenteredMessageBox(nullptr, u"Connexion au site impossible."_s,
                                              MsgStyle::kExclamation, u"Connexion"_s, detail);
        QCOMPARE(answer, MsgResult::kOk);
        QVERIFY(stayed);
        QVERIFY(hasDetailedText);
        // The clipboard must hold the whole detail, line breaks included.
        QCOMPARE(QGuiApplication::clipboard()->text(), detail);
    }

    void progressBars() {
        QWidget window;
        window.resize(400, 200);
        // Only x, y and width are passed in; the geometry check shows the height always comes out
        // as 16.
        ProgressBarHandle bar = CreateProgressBar(&window, 8, 20, 300, QColor(0, 205, 0));
        QVERIFY(bar);
        QCOMPARE(bar->geometry(), QRect(8, 20, 300, 16));
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 100);
        SetProgressBar(bar, 37);
        QCOMPARE(bar->value(), 37);
        // A value above the maximum is clamped: 250 becomes 100.
        SetProgressBar(bar, 250);
        QCOMPARE(bar->value(), 100);
        // DestroyProgressBar takes the handle by reference and clears it, as the next check shows.
        DestroyProgressBar(bar);
        QVERIFY(!bar);
        DestroyProgressBar(bar); // a second time is harmless
        // Setting a value through a cleared handle does nothing, and no progress bar is left among
        // the window's children.
        SetProgressBar(bar, 10);
        QVERIFY(window.findChildren<QProgressBar*>().isEmpty());
    }
};

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
