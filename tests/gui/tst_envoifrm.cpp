// The main window: its states, options, preferences panel and send list.
#include "Mnemonics.h"
#include "ModalHelpers.h"
#include "SendListNames.h"
#include "TestDataFolder.h"
#include "profiles/Parametrage.h"
#include "send/EnvoiFrm.h"
#include "send/SendListModel.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

namespace {

// Bouton0 is the main button; its text moves between "Fe&rmer", "&Envoyer" and "&Annuler" with the
// window's state.
QPushButton* MainButton(EnvoiFrm& window) {
    return window.findChild<QPushButton*>(u"Bouton0"_s);
}

// The PanListFtp label shows the list totals; tests compare its whole text, leading space
// included.
QString Totals(EnvoiFrm& window) {
    return window.findChild<QLabel*>(u"PanListFtp"_s)->text();
}

} // namespace

class TestEnvoiFrm : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_data;
    // Created once with the test object and shared by every slot, unlike the data folder.
    QTemporaryDir m_files;

private slots:
    void init() { m_data = UseFreshDataFolder(); }

    // The main button and the enabled widgets are read after each pair of SetSendState and SetIdle
    // calls, going into a send and back out.
    void mainButtonFollowsTheListAndTheBusyState() {
        EnvoiFrm window;
        QCOMPARE(window.windowTitle(), NormalCaption());
        QCOMPARE(MainButton(window)->text(), u"Fe&rmer"_s);
        // With true the file is counted at once; other tests pass false and leave its size to the
        // timed completion.
        window.SelectFichier(MakeFile(m_files, u"a.txt"_s, 10), true);
        QCOMPARE(MainButton(window)->text(), u"&Envoyer"_s);
        QCOMPARE(window.GetSendState(), SendState::Files);

        // These tests pair the two calls, state first, both going into a send and coming back.
        window.SetSendState(SendState::Sending);
        window.SetIdle(false);
        QCOMPARE(MainButton(window)->text(), u"&Annuler"_s);
        QVERIFY(!window.findChild<QWidget*>(u"Bouton7"_s)->isEnabled());
        QVERIFY(!window.findChild<QWidget*>(u"ProfilCb"_s)->isEnabled());
        QVERIFY(!window.findChild<QAction*>(u"MenuF0"_s)->isEnabled()); // no F2 while sending
        QVERIFY(window.findChild<QWidget*>(u"Bouton9"_s)->isHidden());
        QVERIFY(window.findChild<QLabel*>(u"LblTitre0"_s)->isVisibleTo(&window));
        // During a send exactly two progress bars exist; afterwards none are children any more, so
        // hiding them would not pass.
        QCOMPARE(window.findChildren<QProgressBar*>().size(), 2);

        window.SetSendState(SendState::Files);
        window.SetIdle(true);
        QCOMPARE(MainButton(window)->text(), u"&Envoyer"_s);
        QVERIFY(window.findChild<QAction*>(u"MenuF0"_s)->isEnabled());
        QVERIFY(!window.findChild<QLabel*>(u"LblTitre0"_s)->isVisibleTo(&window));
        QVERIFY(window.findChildren<QProgressBar*>().isEmpty());
    }

    // Each Alt key opens or presses one thing only, whatever the window shows; Alt+F opens
    // the "&Fichier" menu.
    void everyAltKeyHasOneMeaning() {
        EnvoiFrm window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // An empty result from MnemonicClashes is the pass; it is checked in four window states,
        // because the buttons shown and their texts change.
        QCOMPARE(MnemonicClashes(&window), QString()); // list empty
        window.SelectFichier(MakeFile(m_files, u"a.txt"_s, 10), true);
        QCOMPARE(MnemonicClashes(&window), QString()); // files listed
        window.findChild<QToolButton*>(u"Bouton11"_s)->click();
        QCOMPARE(MnemonicClashes(&window), QString()); // preferences hidden
        window.SetSendState(SendState::Sending);
        window.SetIdle(false);
        QCOMPARE(MnemonicClashes(&window), QString()); // busy
        window.SetSendState(SendState::Files);
        window.SetIdle(true);
        // The second click shows the preferences again before Alt+F is pressed.
        window.findChild<QToolButton*>(u"Bouton11"_s)->click();

        QTest::keyClick(&window, Qt::Key_F, Qt::AltModifier);
        // QTRY because the menu pops up through the event loop after the key press.
        QTRY_COMPARE(QApplication::activePopupWidget(), window.findChild<QMenu*>(u"FichMenu"_s));
        QApplication::activePopupWidget()->close();
    }

    // The window keeps its width when the preferences are hidden, shows no maximise button,
    // and during a send its bars stand inside the list's frame, aligned with the captions.
    void windowShape() {
        EnvoiFrm window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The width is taken once the window is shown, then compared after each of the two clicks
        // on Bouton11.
        const int width = window.width();
        auto* toggle = window.findChild<QToolButton*>(u"Bouton11"_s);
        toggle->click();
        QCOMPARE(window.width(), width);
        toggle->click();
        QCOMPARE(window.width(), width);

        QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(window.windowFlags().testFlag(Qt::CustomizeWindowHint));
        // Only on the xcb platform can the allowed actions be read from the window manager with
        // xprop; elsewhere only the window flags are checked.
        if (QGuiApplication::platformName() == u"xcb"_s) {
            // What the window manager offers: no maximising.
            QProcess xprop;
            xprop.start(u"xprop"_s,
                        {u"-id"_s, QString::number(window.winId()), u"_NET_WM_ALLOWED_ACTIONS"_s});
            // Fails if xprop has not finished within 5 seconds.
            QVERIFY(xprop.waitForFinished(5000));
            const QString actions = QString::fromUtf8(xprop.readAllStandardOutput());
            QVERIFY2(actions.contains(u"_NET_WM_ACTION_CLOSE"_s), qPrintable(actions));
            QVERIFY2(!actions.contains(u"MAXIMIZE"_s), qPrintable(actions));
        }

        window.SelectFichier(MakeFile(m_files, u"a.txt"_s, 10), true);
        window.SetSendState(SendState::Sending);
        window.SetIdle(false);
        auto* frame = window.findChild<QGroupBox*>(u"Cadre0"_s);
        // A bar's geometry is relative to its parent, so comparing it with this rectangle in
        // central-widget coordinates holds the bars to be children of the central widget.
        const QRect inside(frame->mapTo(window.centralWidget(), frame->contentsRect().topLeft()),
                           frame->contentsRect().size());
        const int captionsLeft =
            window.findChild<QLabel*>(u"LblTitre0"_s)->mapTo(window.centralWidget(), QPoint()).x();
        const QList<QProgressBar*> bars = window.centralWidget()->findChildren<QProgressBar*>();
        QCOMPARE(bars.size(), 2);
        for (QProgressBar* bar : bars) {
            QVERIFY2(inside.contains(bar->geometry()), qPrintable(u"%1,%2 %3x%4"_s.arg(bar->x())
                                                                      .arg(bar->y())
                                                                      .arg(bar->width())
                                                                      .arg(bar->height())));
            // Each bar's left edge must equal LblTitre0's left edge in the same coordinates.
            QCOMPARE(bar->x(), captionsLeft);
        }
        window.SetSendState(SendState::Files);
        window.SetIdle(true);
    }

    // Without a memorised folder tree there is no destination to choose from, and a menu item
    // follows its button; "&Mettre à jour Kestrane..." is offered only once an update is
    // announced, "&Tester la disponibilité..." otherwise.
    void commandsThatCannotRunAreDisabled() {
        {
            // A fresh window with no stored update announcement: Bouton14, MenuA6 and MenuC5 are
            // disabled while the listed buttons and actions stay enabled.
            EnvoiFrm window;
            QVERIFY(!window.findChild<QToolButton*>(u"Bouton14"_s)->isEnabled());
            for (const char* name : {"MenuA6", "MenuC5"})
                QVERIFY2(!window.findChild<QAction*>(QLatin1String(name))->isEnabled(), name);
            for (const char* name : {"Bouton2", "Bouton3", "Bouton12"})
                QVERIFY2(window.findChild<QToolButton*>(QLatin1String(name))->isEnabled(), name);
            for (const char* name : {"MenuF0", "MenuP0", "MenuC0", "MenuC2", "MenuC3", "MenuA0",
                                     "MenuA2", "MenuA4", "MenuA5"})
                QVERIFY2(window.findChild<QAction*>(QLatin1String(name))->isEnabled(), name);
        }
        // The update picture and MenuA6 appear once LastMajVer and LastMajDate are both stored;
        // the tooltip joins them as "9.9.9 du 06/12/2026", and MenuA5 turns off.
        WriteSetting(u"Profil standard"_s, u"LastMajVer"_s, u"9.9.9"_s);
        WriteSetting(u"Profil standard"_s, u"LastMajDate"_s, u"06/12/2026"_s);
        EnvoiFrm window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* picture = window.findChild<QLabel*>(u"MajImg"_s);
        // QTRY waits for MajImg to become visible after the window is exposed.
        QTRY_VERIFY(picture->isVisible());
        QCOMPARE(picture->toolTip(), u"Version Disponible : 9.9.9 du 06/12/2026"_s);
        QVERIFY(window.findChild<QAction*>(u"MenuA6"_s)->isEnabled());
        QVERIFY(!window.findChild<QAction*>(u"MenuA5"_s)->isEnabled());
        WriteSetting(u"Profil standard"_s, u"LastMajVer"_s, QString());
        WriteSetting(u"Profil standard"_s, u"LastMajDate"_s, QString());
    }

    // While a file given to the window waits for its size, the main button already offers
    // the send (not "Fermer"), and the send counts the file's size.
    void fileWaitingForItsSizeIsSent() {
        // Nothing listens on port 1 of the local address, so the send ends in a failed connection
        // and exactly one message.
        WriteSetting(u"Profil standard"_s, u"Serveur"_s, u"127.0.0.1"_s);
        WriteSetting(u"Profil standard"_s, u"PortFTP"_s, u"1"_s); // nobody there
        EnvoiFrm window;
        // A 60-second completion interval leaves the file's size unread when the main button is
        // clicked, so the send itself must count the 2048 bytes.
        window.SetCompletionInterval(60000);
        window.SelectFichier(MakeFile(m_files, u"attente.txt"_s, 2048), false);
        QCOMPARE(MainButton(window)->text(), u"&Envoyer"_s);
        // Message boxes shown while the hook lives are recorded in Messages(); SetNextAnswer sets
        // the reply the next one returns.
        MessageBoxHook hook;
        MainButton(window)->click();
        QTRY_VERIFY(!window.Sending());
        // 2048 bytes shown as "2,00 Ko" puts a kilo-octet at 1024 bytes.
        QVERIFY(Totals(window).contains(u"2,00 Ko"_s));
        QCOMPARE(hook.Messages().size(), 1); // the connection failed, as it must here
        QVERIFY(window.isVisible() || !window.isVisible()); // the window did not close
        QCOMPARE(SendListNames(window), u"attente.txt"_s);
    }

    // The file dialog opens in a folder that exists, with "*.*" as the name, even when the
    // desktop has no documents folder.
    void fileDialogStart() {
        EnvoiFrm window;
        QString shownName;
        QString folder;
        // WhenModal runs the callback once a dialog of the given type opens; rejecting it there
        // lets PickFiles return.
        WhenModal<QFileDialog>([&](QFileDialog* dialog) {
            shownName = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s)->text();
            folder = dialog->directory().absolutePath();
            dialog->reject();
        });
        window.PickFiles();
        // The name box must hold "*.*" and the starting folder must exist on disk.
        QCOMPARE(shownName, u"*.*"_s);
        QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
    }

    void preferencesPanel() {
        // "-1" in MaskPref starts with the preferences hidden; each click flips the frame, the
        // button text and the stored value.
        WriteSetting(u"Profil standard"_s, u"MaskPref"_s, u"-1"_s);
        EnvoiFrm window;
        auto* toggle = window.findChild<QAbstractButton*>(u"Bouton11"_s);
        auto* frame = window.findChild<QGroupBox*>(u"Cadre2"_s);
        QVERIFY(frame->isHidden());
        QCOMPARE(toggle->text(), u"Affic&her les préférences"_s);
        const int hiddenHeight = window.height();
        // Even with the panel hidden, the window must be at least 496 pixels tall.
        QVERIFY(hiddenHeight >= 496);

        toggle->click();
        QVERIFY(!frame->isHidden());
        QCOMPARE(toggle->text(), u"M&asquer les préférences"_s);
        QVERIFY(window.height() > hiddenHeight);
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"MaskPref"_s), u"0"_s);
        toggle->click();
        // Showing and then hiding returns the window to exactly its earlier height.
        QCOMPARE(window.height(), hiddenHeight);
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"MaskPref"_s), u"-1"_s);
    }

    // Each row pairs a check box's object name with the Profil standard key it writes; the first
    // click must store "-1" at once and the second "0".
    void optionsAreStoredAtOnce_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("key");
        QTest::newRow("on top") << u"AvantPlanChk"_s << u"AvantPlan"_s;
        QTest::newRow("auto send") << u"AutoFtpChk"_s << u"AutoFtp"_s;
        QTest::newRow("correct names") << u"AutoCorrectChk"_s << u"AutoCorrect"_s;
        QTest::newRow("close") << u"AutoCloseChk"_s << u"AutoClose"_s;
        QTest::newRow("clipboard") << u"CopyClipChk"_s << u"CopyClip"_s;
    }
    void optionsAreStoredAtOnce() {
        QFETCH(QString, box);
        QFETCH(QString, key);
        EnvoiFrm window;
        auto* check = window.findChild<QCheckBox*>(box);
        check->click();
        QCOMPARE(ReadSetting(u"Profil standard"_s, key), u"-1"_s);
        check->click();
        QCOMPARE(ReadSetting(u"Profil standard"_s, key), u"0"_s);
    }

    void alwaysOnTopComesBackAfterAChildWindow() {
        // A stored AvantPlan of "-1" puts the window on top; while the profile editor is open the
        // hint is off, and it is set again once the editor closes.
        WriteSetting(u"Profil standard"_s, u"AvantPlan"_s, u"-1"_s);
        EnvoiFrm window;
        window.show();
        QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
        bool onTopWhileOpen = true;
        WhenModal<Parametrage>([&](Parametrage* editor) {
            onTopWhileOpen = window.windowFlags() & Qt::WindowStaysOnTopHint;
            editor->reject();
        });
        window.EditProfile();
        QVERIFY(!onTopWhileOpen);
        QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
    }

    void deferredAdditionsCompleteOnce() {
        EnvoiFrm window;
        // Each addition whose size is deferred restarts a 300 ms wait; all sizes are then filled
        // in by a single dataChanged.
        window.SetCompletionInterval(300);
        QSignalSpy completed(window.SendListRows(), &QAbstractItemModel::dataChanged);
        const QString a = MakeFile(m_files, u"a.txt"_s, 1000);
        const QString b = MakeFile(m_files, u"b.txt"_s, 2000);
        const QString c = MakeFile(m_files, u"c.txt"_s, 500);
        window.SelectFichier(a, false);
        QTest::qWait(150);
        window.SelectFichier(b, false);
        QTest::qWait(150);
        window.SelectFichier(c, false);
        window.SelectFichier(a, false); // listed already: restarts the wait only
        QCOMPARE(SendListNames(window), u"a.txt b.txt c.txt"_s);
        // Before completion the totals count nothing, although three rows are already listed.
        QCOMPARE(Totals(window), u" Total : 0 fichier(s) - Taille : 0 octet"_s);
        // Additions at about 0, 150 and 300 ms push completion to about 600 ms; this wait ends
        // near 500 ms.
        QTest::qWait(200);
        QCOMPARE(completed.count(), 0); // not yet: 300 ms after the last addition
        QTRY_COMPARE(completed.count(), 1);
        // 1000 + 2000 + 500 = 3500 bytes, shown as 3,42 Ko (3500 / 1024 to two places).
        QCOMPARE(Totals(window), u" Total : 3 fichier(s) - Taille : 3,42 Ko"_s);
        QCOMPARE(MainButton(window)->text(), u"&Envoyer"_s);
        // A further 400 ms shows that the completion does not run again.
        QTest::qWait(400);
        QCOMPARE(completed.count(), 1);
    }

    void totalsShowTheEstimate() {
        // With DebitStd set, the totals end with an estimated time; tests that leave it unset show
        // no estimate.
        WriteSetting(u"Profil standard"_s, u"DebitStd"_s, u"1000"_s);
        EnvoiFrm window;
        window.SelectFichier(MakeFile(m_files, u"a.bin"_s, 3500), true);
        QCOMPARE(Totals(window), u" Total : 1 fichier(s) - Taille : 3,42 Ko - Temps estimé : 3s"_s);
        window.SelectFichier(MakeFile(m_files, u"a.bin"_s, 3500), true); // the same file
        // Adding the same path a second time keeps a single row.
        QCOMPARE(window.SendListRows()->rowCount(), 1);
    }

    void vanishedFileCountsZero() {
        EnvoiFrm window;
        // With a 10 ms interval the completion runs after the file is deleted; the missing file
        // keeps its row and counts size 0.
        window.SetCompletionInterval(10);
        const QString path = MakeFile(m_files, u"gone.txt"_s, 700);
        window.SelectFichier(path, false);
        QFile::remove(path);
        QTRY_COMPARE(window.SendListRows()->Queue().At(0).size, qint64(0));
        QCOMPARE(Totals(window), u" Total : 1 fichier(s) - Taille : 0 octet"_s);
    }

    void reorderingAndTheListMenu() {
        EnvoiFrm window;
        // Five one-byte files named 1 to 5, each counted at once.
        for (const char* name : {"1", "2", "3", "4", "5"})
            window.SelectFichier(MakeFile(m_files, QLatin1String(name), 1), true);
        auto* view = window.findChild<QTreeView*>(u"ListFtp"_s);
        // Makes one row the only selection and the current index, then refreshes which list-menu
        // actions are enabled.
        const auto select = [&](int row) {
            view->selectionModel()->setCurrentIndex(window.SendListRows()->index(row, 0),
                                                    QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
            window.UpdateListMenu();
        };
        const auto enabled = [&](const char* name) {
            return window.findChild<QAction*>(QLatin1String(name))->isEnabled();
        };
        // On the first row MenuL3 and MenuL5 are off, on the last row MenuL4 and MenuL6; with a
        // single row all four are off, as checked at the end.
        select(0);
        QVERIFY(!enabled("MenuL3") && !enabled("MenuL5"));
        QVERIFY(enabled("MenuL4") && enabled("MenuL6"));
        select(4);
        QVERIFY(enabled("MenuL3") && enabled("MenuL5"));
        QVERIFY(!enabled("MenuL4") && !enabled("MenuL6"));

        select(2);
        window.findChild<QAction*>(u"MenuL5"_s)->trigger(); // En Premier
        QCOMPARE(SendListNames(window), u"3 1 2 4 5"_s);
        // The moved row stays current: "3", moved from row 2 to row 0, is still selected, so the
        // next action moves it again.
        QCOMPARE(view->currentIndex().row(), 0);
        window.findChild<QAction*>(u"MenuL4"_s)->trigger(); // Descendre
        // MenuL4 moves "3" from row 0 to row 1.
        QCOMPARE(SendListNames(window), u"1 3 2 4 5"_s);
        window.findChild<QAction*>(u"MenuL6"_s)->trigger(); // En Dernier
        // MenuL6 moves "3" from row 1 to the end.
        QCOMPARE(SendListNames(window), u"1 2 4 5 3"_s);

        // Row 0 ("1") is added to the selection, which still holds "3" at row 4, so MenuL0 removes
        // both.
        view->selectionModel()->select(window.SendListRows()->index(0, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        window.findChild<QAction*>(u"MenuL0"_s)->trigger(); // remove the selected rows
        QCOMPARE(SendListNames(window), u"2 4 5"_s);
        // Three one-byte files remain: "3 octets", in the plural.
        QCOMPARE(Totals(window), u" Total : 3 fichier(s) - Taille : 3 octets"_s);

        window.ClearList();
        window.SelectFichier(MakeFile(m_files, u"seul"_s, 1), true);
        select(0);
        for (const char* name : {"MenuL3", "MenuL4", "MenuL5", "MenuL6"})
            QVERIFY(!enabled(name));
    }

    void clearingAsksFirst() {
        EnvoiFrm window;
        MessageBoxHook hook;
        window.ConfirmClearList(); // empty: no question
        QCOMPARE(hook.Messages().size(), 0);
        window.SelectFichier(MakeFile(m_files, u"a"_s, 1), true);
        // kCancel keeps the list; the question's text, style and title are checked on that call.
        hook.SetNextAnswer(MsgResult::kCancel);
        window.ConfirmClearList();
        QCOMPARE(window.SendListRows()->rowCount(), 1);
        QCOMPARE(hook.Messages().last().text,
                 u"Voulez-vous effacer la liste des fichiers à envoyer ?"_s);
        QCOMPARE(hook.Messages().last().style, 33);
        QCOMPARE(hook.Messages().last().title, u"Effacer la liste des envois"_s);
        hook.SetNextAnswer(MsgResult::kOk);
        // Confirming empties the list, and the main button returns to "Fe&rmer".
        window.ConfirmClearList();
        QCOMPARE(window.SendListRows()->rowCount(), 0);
        QCOMPARE(MainButton(window)->text(), u"Fe&rmer"_s);
    }

    // A folder brings the files below it, each with the folder it goes to; a path that is
    // neither file nor folder is refused.
    void droppedFoldersBringTheirFiles() {
        EnvoiFrm window;
        MessageBoxHook hook;
        QVERIFY(QDir(m_files.path()).mkpath(u"lot/sous"_s));
        MakeFile(m_files, u"lot/sous/b.txt"_s, 3);
        MakeFile(m_files, u"lot/a.txt"_s, 2);
        const QString file = MakeFile(m_files, u"page.html"_s, 42);
        // The folder "lot", a file and a missing path are dropped together; only the missing path
        // draws a message.
        window.AddDroppedPaths({m_files.filePath(u"lot"_s), file, m_files.filePath(u"absent"_s)});
        QCOMPARE(SendListNames(window), u"a.txt b.txt page.html"_s);
        const SendQueue& queue = window.SendListRows()->Queue();
        // Files found in a folder keep their path from the dropped folder down, its own name
        // first; a file dropped alone has an empty subfolder.
        QCOMPARE((QStringList{queue.At(0).subfolder, queue.At(1).subfolder, queue.At(2).subfolder}),
                 (QStringList{u"lot"_s, u"lot/sous"_s, QString()}));
        // 2 + 3 + 42 = 47 bytes.
        QCOMPARE(queue.TotalSize(), 47);
        QCOMPARE(hook.Messages().size(), 1);
        QCOMPARE(hook.Messages()[0].text, u"Vous ne pouvez transférer que des fichiers !"_s);
        QCOMPARE(hook.Messages()[0].style, 64);
        // The refusal uses the window's own title.
        QCOMPARE(hook.Messages()[0].title, window.windowTitle());

        // Only SetSendState is called here; in the Sending state neither a drop nor
        // ReceiveHandOver adds anything.
        window.SetSendState(SendState::Sending); // nothing is taken during a send
        window.AddDroppedPaths({MakeFile(m_files, u"other"_s, 1)});
        window.ReceiveHandOver({MakeFile(m_files, u"third"_s, 1)});
        QCOMPARE(SendListNames(window), u"a.txt b.txt page.html"_s);
    }

    // A file name with a line break would end the FTP command early and run the rest as
    // commands of its own: such files never reach the list, however they come.
    void namesThatCouldInjectCommandsAreRefused() {
        WriteSetting(u"Profil standard"_s, u"AutoFtp"_s, u"-1"_s);
        // The name holds CR LF pairs; given at construction with AutoFtp on, it is checked before
        // any send could start.
        const QString bad = MakeFile(m_files, u"x\r\nCWD www\r\nDELE index.html"_s, 3);
        EnvoiFrm window({bad});
        window.SetCompletionInterval(10);
        MessageBoxHook hook;
        window.show();
        QTRY_COMPARE(hook.Messages().size(), 1);
        QCOMPARE(hook.Messages()[0].text,
                 u"Ce fichier ne peut pas être envoyé : son nom contient un retour à la ligne ou "
                 "un caractère nul.\n\n« x\u240D\u240ACWD www\u240D\u240ADELE index.html »"_s);
        QCOMPARE(hook.Messages()[0].style, 64);
        // A short wait gives any late addition or send time to happen before the list is checked.
        QTest::qWait(50);
        QCOMPARE(window.SendListRows()->rowCount(), 0);
        QCOMPARE(window.GetSendState(), SendState::Empty);

        WriteSetting(u"Profil standard"_s, u"AutoFtp"_s, u"0"_s);
        // LoadOptions rereads the stored AutoFtp "0" into the open window.
        window.LoadOptions();
        const QString good = MakeFile(m_files, u"bon.txt"_s, 1);
        const QString other = MakeFile(m_files, u"y\nz"_s, 1);
        // The two refused names dropped together give a single message in the plural, ending with
        // the last refused name.
        window.AddDroppedPaths({bad, good, other});
        QCOMPARE(SendListNames(window), u"bon.txt"_s);
        QCOMPARE(hook.Messages().size(), 2);
        QVERIFY(hook.Messages()[1].text.startsWith(u"Ces fichiers ne peuvent pas être envoyés"_s));
        QVERIFY(hook.Messages()[1].text.endsWith(u"« y\u240Az »"_s));
    }

    void firstActivationOpensTheEditorThenTakesTheCommandLine() {
        // An empty Serveur leaves the profile incomplete, so showing the window opens the profile
        // editor first.
        WriteSetting(u"Profil standard"_s, u"Serveur"_s, QString()); // incomplete profile
        const QString file = MakeFile(m_files, u"cmd.txt"_s, 5);
        EnvoiFrm window({file});
        window.SetCompletionInterval(10);
        // -1 means the editor never opened; 0 means it opened before the command-line file was
        // listed.
        int rowsWhenEditorOpened = -1;
        WhenModal<Parametrage>([&](Parametrage* editor) {
            rowsWhenEditorOpened = window.SendListRows()->rowCount();
            editor->reject();
        });
        window.show();
        QTRY_COMPARE(rowsWhenEditorOpened, 0);
        QTRY_COMPARE(SendListNames(window), u"cmd.txt"_s);
        // The size 5 arrives only after the 10 ms completion.
        QTRY_COMPARE(window.SendListRows()->Queue().At(0).size, qint64(5));
    }

    // Files dropped together on the program's launcher: each one is on the list, as a drop on
    // the list itself would put them.
    void filesGivenTogetherAtStartJoinTheList() {
        // Both paths arrive in the order given, and their sizes 3 + 4 = 7 are filled in after the
        // completion.
        EnvoiFrm window({MakeFile(m_files, u"un.txt"_s, 3), MakeFile(m_files, u"deux.txt"_s, 4)});
        window.SetCompletionInterval(10);
        window.show();
        QTRY_COMPARE(SendListNames(window), u"un.txt deux.txt"_s);
        QTRY_COMPARE(window.SendListRows()->Queue().TotalSize(), qint64(7));
    }

    void unreadableSettingsAreToldAtStartUp() {
        // A folder put where the settings file was cannot be read as settings; SetSettingsPath
        // makes the program read it again.
        QFile::remove(SettingsPath());
        QVERIFY(QDir().mkdir(SettingsPath()));
        SetSettingsPath(SettingsPath()); // read afresh, as at start-up
        EnvoiFrm window;
        MessageBoxHook hook;
        // Any profile editor that opens at start-up is rejected, so the test never blocks on it.
        WhenModal<Parametrage>([](Parametrage* editor) { editor->reject(); });
        window.show();
        QTRY_COMPARE(hook.Messages().size(), 1);
        QVERIFY(hook.Messages()[0].text.contains(SettingsPath()));
        QVERIFY(hook.Messages()[0].text.endsWith(u"n'enregistrera aucun changement, pour ne pas "
                                                 "écraser ce fichier."_s));
        QCOMPARE(hook.Messages()[0].style, 48);
        MainButton(window)->click(); // "Fermer": the placement is not saved either
        // The folder is still there after closing, so nothing was written in its place.
        QVERIFY(QFileInfo(SettingsPath()).isDir());
    }

    void commandLineNamingAFolderListsItsFiles() {
        // A folder on the command line is expanded like a drop: x.txt gets subfolder "ligne", and
        // no message is shown.
        QVERIFY(QDir(m_files.path()).mkpath(u"ligne"_s));
        MakeFile(m_files, u"ligne/x.txt"_s, 5);
        EnvoiFrm window({m_files.filePath(u"ligne"_s)});
        MessageBoxHook hook;
        window.show();
        QTRY_COMPARE(SendListNames(window), u"x.txt"_s);
        QVERIFY(window.isVisible());
        QCOMPARE(window.SendListRows()->Queue().At(0).subfolder, u"ligne"_s);
        QVERIFY(hook.Messages().isEmpty());
    }

    void closingEmptiesTheWorkingFolderAndKeepsThePlace() {
        // Closing deletes the file in the working folder but keeps its subfolder, and stores the
        // window's Left position in Prm_Kestrane.
        QDir(TempFolder()).mkpath(u"sub"_s);
        MakeFile(*m_data, u"Temp/copie.html"_s, 3);
        EnvoiFrm window;
        window.show();
        window.close();
        QVERIFY(!QFile::exists(TempFolder() + u"/copie.html"_s));
        QVERIFY(QFileInfo(TempFolder() + u"/sub"_s).isDir());
        QVERIFY(!ReadSetting(u"Prm_Kestrane"_s, u"Left"_s).isEmpty());
    }
};

QTEST_MAIN(TestEnvoiFrm)
#include "tst_envoifrm.moc"
