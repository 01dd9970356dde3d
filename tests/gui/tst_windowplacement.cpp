// Window placements restored to and saved from real windows, and the main window's start.
#include "TestDataFolder.h"
#include "journal/JournalFrm.h"
#include "send/EnvoiFrm.h"
#include "settings/Settings.h"
#include "settings/WindowPlacement.h"
#include "settings/WindowPlacementUi.h"

#include <QPushButton>
#include <QScreen>
#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

// Each test starts from a fresh data folder set up in init, so settings written by one test never
// reach the next.
class TestWindowPlacement : public QObject {
    Q_OBJECT
private:
    // Holds the current test's temporary data folder; assigning a new one in init destroys the
    // previous QTemporaryDir.
    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    void init() { m_dir = UseFreshDataFolder(); }

    // Stored values are in twips, and the expected frame shows 15 twips per pixel: Left 1500 gives
    // x 100, Top 750 gives y 50, Width 6000 gives 400 and Height 4500 gives 300, all applied to
    // the outer frame rather than the client area.
    void restoresSavedBounds() {
        QWidget window;
        window.setGeometry(10, 10, 300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        WriteSetting(u"Prm_SiteFtp"_s, u"WindowState"_s, u"1"_s); // minimised comes back normal
        WriteSetting(u"Prm_SiteFtp"_s, u"Left"_s, u"1500"_s);
        WriteSetting(u"Prm_SiteFtp"_s, u"Top"_s, u"750"_s);
        WriteSetting(u"Prm_SiteFtp"_s, u"Width"_s, u"6000"_s);
        WriteSetting(u"Prm_SiteFtp"_s, u"Height"_s, u"4500"_s);
        RestoreWindowPlacement(u"Prm_SiteFtp"_s, &window);
        QCOMPARE(window.frameGeometry(), QRect(100, 50, 400, 300));
        QVERIFY(!window.isMinimized());

        // Moving to x 120 and saving gives Left 1800 (120 × 15), and a window shown normally
        // stores WindowState "0".
        window.move(120, 60);
        SaveWindowPlacement(u"Prm_SiteFtp"_s, &window);
        QCOMPARE(ReadSetting(u"Prm_SiteFtp"_s, u"Left"_s), u"1800"_s);
        QCOMPARE(ReadSetting(u"Prm_SiteFtp"_s, u"WindowState"_s), u"0"_s);
    }

    // The window is never shown; a stored Width of 0 makes the restore leave the geometry set
    // before it untouched, even though Left holds a value.
    void noWidthKeepsTheDesignedBounds() {
        QWidget window;
        window.setGeometry(20, 30, 300, 200);
        WriteSetting(u"Prm_JournalActivite"_s, u"Left"_s, u"1500"_s);
        WriteSetting(u"Prm_JournalActivite"_s, u"Width"_s, u"0"_s);
        RestoreWindowPlacement(u"Prm_JournalActivite"_s, &window);
        QCOMPARE(window.geometry(), QRect(20, 30, 300, 200));
    }

    void maximisedKeepsItsNormalBounds() {
        QWidget window;
        window.show();
        WriteSetting(u"Prm_EditerTxt"_s, u"WindowState"_s, u"2"_s);
        WriteSetting(u"Prm_EditerTxt"_s, u"Left"_s, u"1500"_s);
        WriteSetting(u"Prm_EditerTxt"_s, u"Top"_s, u"1500"_s);
        WriteSetting(u"Prm_EditerTxt"_s, u"Width"_s, u"3000"_s);
        WriteSetting(u"Prm_EditerTxt"_s, u"Height"_s, u"3000"_s);
        RestoreWindowPlacement(u"Prm_EditerTxt"_s, &window);
        QVERIFY(window.windowState() & Qt::WindowMaximized);
        // Saved while maximised, the window keeps state "2" and the stored normal Width of 3000
        // rather than the maximised frame's width.
        SaveWindowPlacement(u"Prm_EditerTxt"_s, &window);
        QCOMPARE(ReadSetting(u"Prm_EditerTxt"_s, u"WindowState"_s), u"2"_s);
        QCOMPARE(ReadSetting(u"Prm_EditerTxt"_s, u"Width"_s), u"3000"_s);
    }

    // Far off the screen, the whole frame comes back inside the work area once it is known.
    void mainWindowOffScreenComesBackInside() {
        // Left and Top of 30000 twips put the stored frame 2000 pixels from the origin on each
        // axis.
        WriteSetting(u"Prm_Kestrane"_s, u"Left"_s, u"30000"_s);
        WriteSetting(u"Prm_Kestrane"_s, u"Top"_s, u"30000"_s);
        WriteSetting(u"Prm_Kestrane"_s, u"Width"_s, u"99999"_s); // never read for the main window
        EnvoiFrm window;
        window.RestorePlacement();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect area = window.screen()->availableGeometry();
        // QTRY is needed because the window manager moves the window after it is shown; the frame
        // ends flush with the work area's bottom-right corner, so it is pushed back only as far as
        // needed to fit.
        QTRY_COMPARE(window.frameGeometry().right(), area.right());
        QTRY_COMPARE(window.frameGeometry().bottom(), area.bottom());
        QVERIFY(window.width() >= 417);

        // Closing saves the placement: Left falls below the stored 30000, and Top is the frame's
        // new top converted back to twips.
        window.close();
        QVERIFY(ReadIntSetting(u"Prm_Kestrane"_s, u"Left"_s) < 30000);
        QCOMPARE(ReadIntSetting(u"Prm_Kestrane"_s, u"Top"_s),
                 window.frameGeometry().top() * kTwipsPerPixel);
    }

    // Opening and closing a window again and again keeps its stored size: the stored bounds
    // are the outer ones, frame included.
    void reopeningKeepsTheStoredSize() {
        // 9000 and 5370 twips give the 600 × 358 frame checked in each round; five rounds show
        // that the size does not drift by the frame's thickness at each close.
        WriteSetting(u"Prm_JournalActivite"_s, u"Left"_s, u"1500"_s);
        WriteSetting(u"Prm_JournalActivite"_s, u"Top"_s, u"1500"_s);
        WriteSetting(u"Prm_JournalActivite"_s, u"Width"_s, u"9000"_s);
        WriteSetting(u"Prm_JournalActivite"_s, u"Height"_s, u"5370"_s);
        for (int opening = 0; opening < 5; ++opening) {
            JournalFrm journal;
            journal.show();
            QVERIFY(QTest::qWaitForWindowExposed(&journal));
            QTRY_COMPARE(journal.frameGeometry(), QRect(100, 100, 600, 358));
            // Bouton0 closes the journal, and the settings read right after show that the close
            // saved the placement.
            journal.findChild<QPushButton*>(u"Bouton0"_s)->click();
            QCOMPARE(ReadSetting(u"Prm_JournalActivite"_s, u"Height"_s), u"5370"_s);
            QCOMPARE(ReadSetting(u"Prm_JournalActivite"_s, u"Width"_s), u"9000"_s);
            QCOMPARE(ReadSetting(u"Prm_JournalActivite"_s, u"Left"_s), u"1500"_s);
        }
    }

    // The same for a window closed maximised: it comes back maximised, and its normal bounds
    // are kept as stored, whatever frame the window manager gives a maximised window.
    void reopeningMaximisedKeepsTheStoredSize() {
        WriteSetting(u"Prm_JournalActivite"_s, u"WindowState"_s, u"2"_s);
        WriteSetting(u"Prm_JournalActivite"_s, u"Left"_s, u"1500"_s);
        WriteSetting(u"Prm_JournalActivite"_s, u"Top"_s, u"1500"_s);
        WriteSetting(u"Prm_JournalActivite"_s, u"Width"_s, u"9000"_s);
        WriteSetting(u"Prm_JournalActivite"_s, u"Height"_s, u"5370"_s);
        for (int opening = 0; opening < 3; ++opening) {
            JournalFrm journal;
            journal.show();
            QVERIFY(QTest::qWaitForWindowExposed(&journal));
            QTRY_VERIFY(journal.isMaximized());
            QTest::qWait(200); // the window manager's frame for a maximised window
            // Only in the last round is the window returned to normal before it closes, so that
            // round must store "0" while the first two store "2".
            if (opening == 2) {
                // Back to its normal bounds: exactly the stored ones, frame included.
                journal.showNormal();
                QTRY_COMPARE(journal.frameGeometry(), QRect(100, 100, 600, 358));
                WriteSetting(u"Prm_JournalActivite"_s, u"WindowState"_s, u"0"_s);
            }
            journal.findChild<QPushButton*>(u"Bouton0"_s)->click();
            // In every round Width, Height and Left stay as first written, which are the normal
            // bounds and not the maximised frame.
            QCOMPARE(ReadSetting(u"Prm_JournalActivite"_s, u"WindowState"_s),
                     opening == 2 ? u"0"_s : u"2"_s);
            QCOMPARE(ReadSetting(u"Prm_JournalActivite"_s, u"Height"_s), u"5370"_s);
            QCOMPARE(ReadSetting(u"Prm_JournalActivite"_s, u"Width"_s), u"9000"_s);
            QCOMPARE(ReadSetting(u"Prm_JournalActivite"_s, u"Left"_s), u"1500"_s);
        }
    }

    void mainWindowCaption() {
        EnvoiFrm window;
        QVERIFY(window.windowTitle().startsWith(u"Kestrane - Version "_s));
        // The caption must be the prefix followed by a version made of digits, a dot and exactly
        // two digits, such as 3.07.
        QVERIFY(QRegularExpression(u"^Kestrane - Version \\d+\\.\\d\\d$"_s)
                    .match(window.windowTitle())
                    .hasMatch());
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
