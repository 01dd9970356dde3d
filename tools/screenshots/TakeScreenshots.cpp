// Drives the program's own windows through the states the README shows, against the demo
// server, and saves a picture of each window with its frame. Meant for an X server with a window
// manager (scripts/screenshots.sh starts Xvfb, openbox and the demo server).
//
// Usage: kestrane_screenshots OUT_DIR FILE... [--dark]
//   FILE: local files for the send list, big enough for the throttled server to take a while.
//   --dark: a dark palette, to check that the windows stay readable (with QT_SCALE_FACTOR=2,
//   that they stay sharp).
#include "app/AppPaths.h"
#include "send/EnvoiFrm.h"
#include "site/ListeDossier.h"
#include "ui/Icons.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QTest>
#include <QTranslator>
#include <QTreeView>
#include <cstdio>
#include <curl/curl.h>

using namespace kestrane;

namespace {

QString g_out;
bool g_ok = true;

void Fail(const char* what) {
    std::fprintf(stderr, "kestrane_screenshots: %s\n", what);
    g_ok = false;
}

// The window with the frame the window manager gave it, as the screen shows it.
void Save(QWidget* window, const char* name) {
    QTest::qWait(400); // drawn, and the window manager done
    const QRect frame = window->frameGeometry();
    // Scaled (QT_SCALE_FACTOR), the window draws itself at the screen's density, frame aside.
    const QPixmap picture =
        window->devicePixelRatio() > 1.0
            ? window->grab()
            : window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const QString path = g_out + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    if (!picture.save(path, "PNG"))
        Fail("cannot write a picture");
    std::fprintf(stderr, "%s\n", qPrintable(path));
}

template <typename Window> Window* WaitForModal(int timeoutMs = 10000) {
    Window* found = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] { return (found = qobject_cast<Window*>(QApplication::activeModalWidget())); },
        timeoutMs);
    return shown ? found : nullptr;
}

void Trigger(QWidget* window, const char* action) {
    if (auto* item = window->findChild<QAction*>(QLatin1String(action)))
        item->trigger();
    else
        Fail("a menu item is missing");
}

// A window opened with exec() from `action`: pictured, then closed, from inside its own loop.
void PictureModal(QWidget* owner, const char* action, const char* name) {
    QTimer::singleShot(0, owner, [name] {
        if (QDialog* dialog = WaitForModal<QDialog>()) {
            Save(dialog, name);
            dialog->reject();
        } else {
            Fail("a window did not open");
        }
    });
    Trigger(owner, action);
}

void UseDarkPalette() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(45, 45, 48));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 32));
    dark.setColor(QPalette::AlternateBase, QColor(50, 50, 54));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(55, 55, 60));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::ToolTipBase, QColor(60, 60, 64));
    dark.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
    dark.setColor(QPalette::Highlight, QColor(53, 132, 228));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
    QApplication::setPalette(dark);
}

} // namespace

int main(int argc, char* argv[]) {
    curl_global_init(CURL_GLOBAL_ALL);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrane"));
    QStringList files = QApplication::arguments().mid(1);
    if (files.removeAll(QStringLiteral("--dark")) > 0)
        UseDarkPalette();
    if (files.size() < 2) {
        std::fprintf(stderr, "usage: kestrane_screenshots OUT_DIR FILE... [--dark]\n");
        return 2;
    }
    g_out = files.takeFirst();
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    QApplication::setWindowIcon(ProgramIcon(Picture::Kestrane));
    InitAppPaths();

    EnvoiFrm window(files);
    window.resize(640, 420);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        Fail("the main window did not show");
    QTest::qWait(800); // the sizes of the files on the list

    // The program's messages (a site read for the first time...) are answered as by a person
    // pressing Enter.
    MessageBoxHook messages;

    // Files on their way to the site; stopped once pictured.
    auto* send = window.findChild<QPushButton*>(QStringLiteral("Bouton0"));
    send->click();
    QTest::qWait(3000);
    Save(&window, "envoi");
    send->click();
    if (!QTest::qWaitFor([&] { return !window.Sending(); }, 20000))
        Fail("the send did not stop");

    PictureModal(&window, "MenuC0", "profil");

    // The site browser on the demo site, its top folder chosen.
    Trigger(&window, "MenuC2");
    auto* browser = WaitForModal<ListeDossier>();
    if (!browser) {
        Fail("the site browser did not open");
        return 1;
    }
    if (!QTest::qWaitFor([&] { return !browser->IsWorking(); }, 20000))
        Fail("the site browser did not read the site");
    browser->resize(760, 480);
    auto* tree = browser->findChild<QTreeView*>(QStringLiteral("TV"));
    tree->expandAll();
    const QRect top = tree->visualRect(tree->model()->index(0, 0));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, top.center());
    if (!QTest::qWaitFor([&] { return !browser->IsWorking(); }, 20000))
        Fail("the site browser did not list the folder");
    auto* list = browser->findChild<QTreeView*>(QStringLiteral("ListFich"));
    QTest::qWait(500);
    Save(browser, "site");

    // A big file being viewed: the transfer window with its progress.
    const QModelIndexList found =
        list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                             QStringLiteral("video.mp4"), 1, Qt::MatchExactly);
    if (!found.isEmpty()) {
        list->setCurrentIndex(found.first());
        Trigger(browser, "Menu2_5");
        QTest::qWait(300);
        if (auto* transfer = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            transfer && transfer != browser) {
            QTest::qWait(1200);
            Save(transfer, "transfert");
            transfer->reject();
        } else {
            Fail("the transfer window did not open");
        }
    } else {
        Fail("video.mp4 is not in the demo site");
    }
    QTest::qWait(300);
    browser->reject();
    QTest::qWait(500);

    PictureModal(&window, "MenuA2", "journal");
    window.close();
    QTest::qWait(300);
    curl_global_cleanup();
    return g_ok ? 0 : 1;
}
