// The site browser and the folder chooser on a real server: the file list's columns, totals,
// filter and header sort; the "&OK   " result; quick and full reads; the folder commands with
// the server, the tree, the cache file and the journal in step, and their refusals.
#include "BrowserDriving.h"
#include "ModalHelpers.h"
#include "TestDataFolder.h"
#include "TestFtpServer.h"
#include "UrlCatcher.h"
#include "journal/ActivityLog.h"
#include "profiles/ProfileStore.h"
#include "remote/FtpControl.h"
#include "remote/InternetSession.h"
#include "send/EnvoiFrm.h"
#include "site/ChangeDossierFrm.h"
#include "site/FileListModel.h"
#include "site/ListeDossier.h"
#include "site/SiteTreeModel.h"
#include "text/Formatting.h"
#include "ui/MessageBox.h"
#include "ui/NewDossierFrm.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>
#include <curl/curl.h>

using namespace kestrane;
using namespace Qt::StringLiterals;

using namespace kestrane::testing;

// Every test shares one FTP server whose folder tree is built once in initTestCase, while each
// test gets a new data folder, session and control from init. Tests that change folders on the
// server put them back at their end, because later tests expect /a/x/y, /c and /full/file.txt to
// be where initTestCase left them.
class TestSiteBrowser : public QObject {
    Q_OBJECT
private:
    // Started once with its listing order reversed. Its root is the tree every browser reads, so a
    // folder a test leaves behind changes what the next test sees.
    std::unique_ptr<TestFtpServer> m_server;
    // Replaced in each init. The checks that expect an empty log, a log of exactly one entry, or
    // no cache file depend on starting from this fresh folder.
    std::unique_ptr<QTemporaryDir> m_data;
    // Logged in by init before each test. cleanup releases the control first, then this session.
    std::unique_ptr<InternetSession> m_internet;
    std::unique_ptr<FtpControl> m_control;

    QString Root() const { return m_server->RootPath(); }
    // The cache file for this server's profile. Tests take its bytes before a command and compare
    // them after, so a refused or cancelled command must leave it byte for byte as it was.
    QString CachePath() const { return SiteCachePath(m_server->Profile()); }

    // Returns a shown browser that the caller owns, without waiting for its read; callers follow
    // with WaitReady. With quick set, the browser starts from the cache file instead of the
    // server. An empty destination means none, and an empty subdomain means the whole site.
    std::unique_ptr<ListeDossier> OpenBrowser(bool quick = false, const QString& destination = {},
                                              const QString& subdomain = {}) {
        ConnectionProfile profile = m_server->Profile();
        // The name is set so that settings land under StandardProfileName, which ReadSetting
        // checks later.
        profile.name = StandardProfileName();
        profile.subdomain = subdomain;
        // The last field, the change callback, is left empty here, so the profile changes this
        // browser makes reach no one but the stored settings.
        auto browser = std::make_unique<ListeDossier>(
            *m_internet, *m_control,
            BrowserContext{profile, AccountLabel(profile), destination, quick, {}});
        browser->show();
        return browser;
    }

    // A full-read browser on `destination` whose changes to the profile land in `told`.
    BrowserContext ContextTelling(const QString& destination, ConnectionProfile& told) const {
        ConnectionProfile profile = m_server->Profile();
        profile.name = StandardProfileName();
        return BrowserContext{profile, AccountLabel(profile), destination, false,
                              [&told](const ConnectionProfile& changed) {
                                  told = changed;
                              }};
    }

private slots:
    void initTestCase() {
        // curl's global state must exist before any session opens, and it is released only in
        // cleanupTestCase.
        curl_global_init(CURL_GLOBAL_ALL);
        // With the listing reversed, the file list shows the server's order until a header is
        // clicked. For /images that gives notes, index, big, a rather than alphabetical order.
        m_server = std::make_unique<TestFtpServer>(TestFtpServer::Kind::Pyftpdlib,
                                                   QStringList{u"--list-order"_s, u"reverse"_s});
        QString error;
        QVERIFY2(m_server->Start(&error), qPrintable(error));
        // The sizes give the worked Ko figures checked below. 1500 bytes is 1.46 Ko and shows 1;
        // 600 bytes is 0.59 Ko and shows 1; 2621440 bytes is exactly 2560 Ko. This is consistent
        // with rounding to the nearest Ko.
        MakeFile(Root() + u"/images/index.html"_s, 1500);
        MakeFile(Root() + u"/images/a.gif"_s, 0);
        MakeFile(Root() + u"/images/notes.txt"_s, 600);
        MakeFile(Root() + u"/images/big.zip"_s, 2621440);
        MakeFile(Root() + u"/texts/one.txt"_s, 10);
        MakeFile(Root() + u"/texts/two.txt"_s, 10);
        // /ab and /blogs start with the same letters as /a and /blog. They show that renaming /a,
        // or browsing the blog subdomain, matches whole folder names and not prefixes. With /Site,
        // images and texts, there are 14 folders in all.
        for (const char* folder : {"/a/x/y", "/ab/z", "/c", "/blog/css", "/blogs", "/full/f1"})
            QVERIFY(QDir().mkpath(Root() + QLatin1String(folder)));
        // The file keeps /full non-empty, so its deletion is refused in refusals.
        MakeFile(Root() + u"/full/file.txt"_s, 5);
    }
    void cleanupTestCase() { curl_global_cleanup(); }

    void init() {
        m_data = UseFreshDataFolder();
        m_internet = std::make_unique<InternetSession>();
        QVERIFY(m_internet->OpenInternet());
        // Connect returns a task that finishes later. It is polled for up to 10 s, and its result
        // must be a success before the control gets the same settings.
        RemoteTask* login = m_internet->Connect(m_server->Settings(), m_internet.get());
        QTRY_VERIFY_WITH_TIMEOUT(login->IsFinished(), 10000);
        QVERIFY(login->Result().Ok());
        m_control = std::make_unique<FtpControl>();
        m_control->SetSettings(m_server->Settings());
    }
    void cleanup() {
        m_control.reset();
        m_internet.reset();
    }

    // The Part's example folder: sizes in Ko, the totals from the byte total, a filter.
    void fileListColumnsTotalsAndFilter() {
        // Collects every message box shown while it lives, so the test can require that none
        // appeared.
        MessageBoxHook messages;
        auto browser = OpenBrowser(false, u"/images"_s);
        QVERIFY(WaitReady(*browser));
        QCOMPARE(browser->DossierLbl(), u"/images"_s);
        QTreeView* files = Files(*browser);
        // This is the server's reversed order, kept as received because no header has been clicked
        // yet.
        QCOMPARE(Column(files, 0),
                 QStringList({u"notes.txt"_s, u"index.html"_s, u"big.zip"_s, u"a.gif"_s}));
        // 2560 and the total 2562 are formatted with the interface locale's group separator, so
        // the expected text is built with that separator.
        const QString separator = UiLocale().groupSeparator();
        QCOMPARE(Column(files, 1),
                 QStringList({u"1 Ko"_s, u"1 Ko"_s, u"2"_s + separator + u"560 Ko"_s, u"0 Ko"_s}));
        QCOMPARE(browser->findChild<QLabel*>(u"NbFichLbl"_s)->text(),
                 u"Total : 4 fichier(s)  -  Taille: 2"_s + separator + u"562 Ko"_s);
        // The files were written during this run, so the date column's tooltip reads as today.
        QVERIFY(files->model()->index(0, 2).data(Qt::ToolTipRole).toString() == u"Aujourd'hui"_s);

        // The third filter choice leaves only big.zip out of the four files.
        QTest::mouseClick(browser->findChild<QRadioButton*>(u"SelOpt3"_s), Qt::LeftButton);
        QVERIFY(WaitReady(*browser));
        QCOMPARE(Column(files, 0), QStringList({u"big.zip"_s}));
        // The filter stays on when the folder changes: the two 10-byte files in /texts are hidden,
        // and the totals count only shown files, giving 0 files and 0 Ko.
        ClickFolder(*browser, u"/Site/texts"_s);
        QVERIFY(WaitReady(*browser));
        QCOMPARE(files->model()->rowCount(), 0);
        QCOMPARE(browser->findChild<QLabel*>(u"NbFichLbl"_s)->text(),
                 u"Total : 0 fichier(s)  -  Taille: 0 Ko"_s);
        QVERIFY(messages.Messages().isEmpty());
    }

    // One order flag for the whole list: the first click after a fill sorts descending, and
    // every click flips it, whichever header.
    void headerSortSequence() {
        auto browser = OpenBrowser(false, u"/images"_s);
        QVERIFY(WaitReady(*browser));
        QTreeView* files = Files(*browser);
        QHeaderView* header = files->header();
        // Clicks 5 pixels inside the chosen section, halfway down the header.
        const auto click = [&](int column) {
            QTest::mouseClick(
                header->viewport(), Qt::LeftButton, {},
                QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        };
        // This is the first click after the fill, so the sort is descending: the largest file
        // first, the empty a.gif last.
        click(FileListModel::kSize);
        QCOMPARE(Column(files, 0).first(), u"big.zip"_s);
        QCOMPARE(Column(files, 0).last(), u"a.gif"_s);
        click(FileListModel::kSize);
        QCOMPARE(Column(files, 0).first(), u"a.gif"_s);
        QCOMPARE(Column(files, 0).last(), u"big.zip"_s);
        // Trace of the order flag: the third click flips to descending, and the click on the name
        // column flips again to ascending. The names therefore come out A to Z, even though the
        // name column was never clicked before.
        click(FileListModel::kSize);
        click(FileListModel::kName);
        QCOMPARE(Column(files, 0),
                 QStringList({u"a.gif"_s, u"big.zip"_s, u"index.html"_s, u"notes.txt"_s}));
    }

    // "&OK   " gives the folder relative to the base.
    void okResult_data() {
        QTest::addColumn<QString>("subdomain");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("result");
        // The base folder itself gives an empty result, not "/".
        QTest::newRow("top folder") << QString() << u"/Site"_s << QString();
        QTest::newRow("images") << QString() << u"/Site/images"_s << u"/images"_s;
        // With the blog subdomain, the base is /blog, so /blog/css comes back as /css.
        QTest::newRow("subdomain") << u"blog"_s << u"/blog/css"_s << u"/css"_s;
    }
    void okResult() {
        QFETCH(QString, subdomain);
        QFETCH(QString, key);
        QFETCH(QString, result);
        auto browser = OpenBrowser(false, {}, subdomain);
        QVERIFY(WaitReady(*browser));
        ClickFolder(*browser, key);
        QVERIFY(WaitReady(*browser));
        // Button 0 is OK. A Tag of "1" marks the browser as accepted, which is what makes Result
        // meaningful.
        Press(*browser, 0);
        QCOMPARE(browser->Tag(), u"1"_s);
        QCOMPARE(browser->Result(), result);
    }

    // A quick browse without a cache file says so, then reads the whole site and writes the
    // file; the next quick browse starts from the file, a subdomain from its part of it.
    void quickBrowseFromTheCacheFile() {
        MessageBoxHook messages;
        {
            auto browser = OpenBrowser(true);
            QVERIFY(WaitReady(*browser));
            // The one message says the site has not been read yet, and the full read then goes
            // ahead without another question.
            QCOMPARE(messages.Messages().size(), 1);
            QVERIFY(messages.Messages()[0].text.startsWith(u"Ce Site Internet n'est pas encore"_s));
            // The count line holds the 14 folders initTestCase made, /Site included, ahead of the
            // paths.
            QVERIFY(FileBytes(CachePath()).startsWith("14\r\n/Site\r\n"));
        }
        QFile::remove(Root() + u"/full/f1"_s); // not seen: the tree comes from the file
        // f1 is gone from the server, yet the next quick browse still shows it. This proves its
        // tree came from the cache file.
        QDir(Root() + u"/full/f1"_s).removeRecursively();
        messages.Clear();
        auto browser = OpenBrowser(true);
        QVERIFY(WaitReady(*browser));
        QVERIFY(messages.Messages().isEmpty());
        QVERIFY(Shape(Tree(*browser)).contains(u"  full\n    f1\n"_s));
        // 13 is the 14 cached folders less the /Site root, which the total does not count.
        QCOMPARE(browser->findChild<QLabel*>(u"NbDirLbl"_s)->text(), u"Total : 13 dossier(s)"_s);
        browser.reset();
        // Puts f1 back on disk for the tests that follow.
        QVERIFY(QDir().mkpath(Root() + u"/full/f1"_s));

        auto blog = OpenBrowser(true, {}, u"blog"_s);
        QVERIFY(WaitReady(*blog));
        // Only /blog and its child appear. /blogs shares the prefix but is not a part of the
        // subdomain.
        QCOMPARE(Shape(Tree(*blog)), u"/blog\n  css\n"_s);
    }

    // A damaged cache file shows what it holds, with every folder reachable.
    void damagedCacheFile() {
        QFile file(CachePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The count line does not match, there is a blank line and a junk line, y is listed twice,
        // and a and x are never listed. The browser still builds a, x and y once each, adds the
        // /Site root, and shows a before images, although the file lists images first. No message
        // is raised.
        file.write("99\r\n/Site/images\r\n\r\n/Site/a/x/y\r\n\x01junk\r\n/Site/a/x/y\r\n");
        file.close();
        MessageBoxHook messages;
        auto browser = OpenBrowser(true);
        QVERIFY(WaitReady(*browser));
        QCOMPARE(Shape(Tree(*browser)), u"/Site\n  a\n    x\n      y\n  images\n"_s);
        QVERIFY(messages.Messages().isEmpty());
    }

    // Closing the window during a full read stops it; the cache file stays as it was.
    void closingDuringAFullRead() {
        // Each reply is delayed 30 ms. Together with the 80 folders made below, this keeps the
        // full read running long enough to close the window during it.
        TestFtpServer slow(TestFtpServer::Kind::Pyftpdlib, {u"--reply-delay-ms"_s, u"30"_s});
        QString error;
        QVERIFY2(slow.Start(&error), qPrintable(error));
        for (int i = 0; i < 40; ++i)
            QVERIFY(QDir().mkpath(slow.RootPath() + u"/d%1/e"_s.arg(i)));
        InternetSession internet;
        internet.OpenInternet();
        RemoteTask* login = internet.Connect(slow.Settings(), &internet);
        QTRY_VERIFY_WITH_TIMEOUT(login->IsFinished(), 10000);
        FtpControl control;
        control.SetSettings(slow.Settings());
        const QString cache = SiteCachePath(slow.Profile());
        QFile file(cache);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A one-folder cache file whose bytes must survive the cancelled read.
        file.write("1\r\n/Site\r\n");
        file.close();
        auto browser = std::make_unique<ListeDossier>(
            internet, control, BrowserContext{slow.Profile(), QString(), QString(), false, {}});
        browser->show();
        auto* count = browser->findChild<QLabel*>(u"NbDirLbl"_s);
        // A non-zero count means the full read is under way before the window is closed.
        QTRY_VERIFY_WITH_TIMEOUT(count->text().startsWith(u"Total : "_s) &&
                                     count->text() != u"Total : 0 dossier(s)"_s,
                                 10000);
        QElapsedTimer clock;
        clock.start();
        Press(*browser, 1); // "&Annuler" is never disabled
        // Destroying the browser must end the read promptly. Waiting for the remaining folders at
        // 30 ms a reply would exceed the 1.5 s limit checked next.
        browser.reset();
        QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(FileBytes(cache), "1\r\n/Site\r\n");
    }

    // Add, rename, move and delete a folder: the server, the tree, the cache file and the
    // journal change together.
    void folderCommands() {
        MessageBoxHook messages;
        auto browser = OpenBrowser(false, u"/c"_s);
        QVERIFY(WaitReady(*browser));

        // The name window gets this answer. The spaces around it are dropped, so the folder made
        // is /c/photos.
        AnswerName(u"  photos  "_s);
        Press(*browser, 2);
        QVERIFY(WaitReady(*browser));
        QVERIFY(QFileInfo(Root() + u"/c/photos"_s).isDir());
        // After an add, the browser moves into the new folder.
        QCOMPARE(browser->DossierLbl(), u"/c/photos"_s);
        QVERIFY(FileBytes(CachePath()).contains("/Site/c/photos\r\n"));
        // The first log entry is the newest one. The folder column holds the parent as seen from
        // the base.
        LogEntry last = ReadLog().first();
        QCOMPARE(QStringList({last.folder, last.action, last.object}),
                 QStringList({u"/c"_s, u"Ajouter un dossier"_s, u"photos"_s}));

        ClickFolder(*browser, u"/Site/a"_s);
        QVERIFY(WaitReady(*browser));
        AnswerName(u"b"_s);
        // Button 4 renames the selected folder, and the whole subtree moves with it.
        Press(*browser, 4);
        QVERIFY(WaitReady(*browser));
        QVERIFY(QFileInfo(Root() + u"/b/x/y"_s).isDir());
        // /ab and its child stay untouched and sort before b.
        QVERIFY(Shape(Tree(*browser)).contains(u"  ab\n    z\n  b\n    x\n      y\n"_s));
        QByteArray cache = FileBytes(CachePath());
        // Every /Site/a/ path is rewritten, while /Site/ab/z, which shares the letter, is kept.
        QVERIFY(cache.contains("/Site/b/x/y\r\n") && !cache.contains("/Site/a/") &&
                cache.contains("/Site/ab/z\r\n"));
        last = ReadLog().first();
        QCOMPARE(QStringList({last.folder, last.action, last.object}),
                 QStringList({QString(), u"Renommer un dossier"_s, u"a -> b"_s}));

        // Move /b/x into /c: the chooser shows the moved folder in bold.
        ClickFolder(*browser, u"/Site/b/x"_s);
        QVERIFY(WaitReady(*browser));
        // Registered before the button press that opens the chooser modally. The path box starts
        // on /b, the folder holding x. /Site/c is chosen and confirmed with OK.
        WhenModal<ChangeDossierFrm>([](ChangeDossierFrm* chooser) {
            QTreeView* view = chooser->findChild<QTreeView*>(u"TV"_s);
            auto* model = static_cast<SiteTreeModel*>(view->model());
            QVERIFY(model->Tree().Node(model->Tree().Find(u"/Site/b/x"_s)).bold);
            QCOMPARE(chooser->findChild<QLineEdit*>(u"Pan"_s)->text(), u"/b"_s);
            view->setCurrentIndex(model->IndexOf(model->Tree().Find(u"/Site/c"_s)));
            chooser->findChild<QPushButton*>(u"Bouton0"_s)->click();
        });
        // Button 16 is the move command.
        Press(*browser, 16);
        QVERIFY(WaitReady(*browser));
        QVERIFY(QFileInfo(Root() + u"/c/x/y"_s).isDir());
        QCOMPARE(browser->DossierLbl(), u"/c/x"_s);
        last = ReadLog().first();
        QCOMPARE(QStringList({last.folder, last.action, last.object}),
                 QStringList({u"x"_s, u"Déplacer un dossier"_s, u"/b -> /c"_s}));

        // Delete the empty /c/x/y: the node before it is selected.
        ClickFolder(*browser, u"/Site/c/x/y"_s);
        QVERIFY(WaitReady(*browser));
        // Button 3 deletes the current folder. The only message box is the question shown next,
        // and the hook's answer lets the deletion proceed.
        Press(*browser, 3);
        QVERIFY(WaitReady(*browser));
        QVERIFY(!QFileInfo::exists(Root() + u"/c/x/y"_s));
        QCOMPARE(browser->DossierLbl(), u"/c/x"_s);
        QVERIFY(!FileBytes(CachePath()).contains("/Site/c/x/y"));
        last = ReadLog().first();
        QCOMPARE(QStringList({last.folder, last.action, last.object}),
                 QStringList({u"/c/x"_s, u"Effacer un dossier"_s, u"y"_s}));
        QCOMPARE(messages.Messages().size(), 1); // the question before the deletion
        QCOMPARE(messages.Messages()[0].text,
                 u"Voulez-vous supprimer le dossier '/c/x/y' du site internet ?"_s);

        // Put things back for the other tests.
        QVERIFY(QDir().rename(Root() + u"/b"_s, Root() + u"/a"_s));
        QVERIFY(QDir().rename(Root() + u"/c/x"_s, Root() + u"/a/x"_s));
        QVERIFY(QDir().mkpath(Root() + u"/a/x/y"_s));
        QVERIFY(QDir(Root() + u"/c/photos"_s).removeRecursively());
    }

    // The main window's destination follows its folder when that is renamed; the tree has the
    // keyboard once read; renaming a folder to its own name changes nothing.
    void destinationFollowsItsFolder() {
        MessageBoxHook messages;
        ConnectionProfile told;
        ListeDossier browser(*m_internet, *m_control, ContextTelling(u"/a/x"_s, told));
        browser.show();
        QVERIFY(WaitReady(browser));
        // Once the read ends, the folder tree holds the keyboard focus.
        QCOMPARE(browser.focusWidget(), Tree(browser));
        ClickFolder(browser, u"/Site/a"_s);
        QVERIFY(WaitReady(browser));
        const int logSize = int(ReadLog().size());
        AnswerName(u"a"_s);
        Press(browser, 4);
        QVERIFY(WaitReady(browser));
        // Renaming /a to its own name writes no log entry and raises no message.
        QCOMPARE(int(ReadLog().size()), logSize);
        AnswerName(u"a2"_s);
        Press(browser, 4);
        QVERIFY(WaitReady(browser));
        QVERIFY(QFileInfo(Root() + u"/a2/x/y"_s).isDir());
        // The destination /a/x follows its folder's new name to /a2/x. The change reaches both the
        // callback and the stored setting.
        QCOMPARE(told.destination, u"/a2/x"_s);
        QCOMPARE(ReadSetting(StandardProfileName(), u"Destination"_s), u"/a2/x"_s);
        QVERIFY(messages.Messages().isEmpty());
        // Restores /a for the later tests.
        QVERIFY(QDir().rename(Root() + u"/a2"_s, Root() + u"/a"_s));
    }

    // Real clicks and keys: a right click selects and lists the folder under the pointer
    // before its menu acts on it; Enter opens a folder in the tree and a file in the list,
    // never closing the browser; OK in the name window without an edit renames nothing.
    void rightClickEnterAndTheNameWindow() {
        // The leading space makes any trimming visible. An unedited OK must keep " sp.txt" as it
        // is.
        MakeFile(Root() + u"/texts/ sp.txt"_s, 3);
        MessageBoxHook messages;
        auto browser = OpenBrowser(false, u"/images"_s);
        QVERIFY(WaitReady(*browser));
        QTreeView* tree = Tree(*browser);
        auto* model = static_cast<SiteTreeModel*>(tree->model());
        const QModelIndex c = model->IndexOf(model->Tree().Find(u"/Site/c"_s));
        tree->scrollTo(c);
        const QPoint at = tree->visualRect(c).center();
        // The right press alone does not open the menu; the event below does.
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, at);
        // What the window system sends after a right press.
        QContextMenuEvent contextMenu(QContextMenuEvent::Mouse, at,
                                      tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &contextMenu);
        // Selecting and listing happen asynchronously, so this waits until /c is current.
        QTRY_COMPARE(browser->DossierLbl(), u"/c"_s);
        auto* menu = browser->findChild<QMenu*>(u"Context1"_s);
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(WaitReady(*browser)); // its commands wait for the folder's files
        AnswerName(u"nouveau"_s);
        // The menu needs to be the active window for the mnemonic key to reach it.
        menu->activateWindow();
        QTest::keyClick(menu, Qt::Key_A); // "&Ajouter un dossier"
        QVERIFY(WaitReady(*browser));
        QVERIFY(QFileInfo(Root() + u"/c/nouveau"_s).isDir());
        // The folder goes from disk, but its log entry stays; the final checks count it.
        QVERIFY(QDir(Root() + u"/c/nouveau"_s).removeRecursively());

        // Enter in the tree opens the folder; the browser stays.
        tree->setFocus();
        tree->setCurrentIndex(model->IndexOf(model->Tree().Find(u"/Site/texts"_s)));
        // Return on a folder opens it in the list and must not accept the browser.
        QTest::keyClick(tree, Qt::Key_Return);
        QVERIFY(WaitReady(*browser));
        QVERIFY(browser->isVisible());
        QCOMPARE(browser->DossierLbl(), u"/texts"_s);
        // The two text files plus " sp.txt".
        QCOMPARE(Column(Files(*browser), 0).size(), 3);

        // The name window's OK without an edit: " sp.txt" is not renamed "sp.txt".
        QTreeView* files = Files(*browser);
        const int row = int(Column(files, 0).indexOf(u" sp.txt"_s));
        QVERIFY(row >= 0);
        // Selects the " sp.txt" row so that the rename acts on it.
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                          files->visualRect(files->model()->index(row, 0)).center());
        bool asked = false;
        WhenModal<NewDossierFrm>([&asked](NewDossierFrm* window) {
            asked = true;
            // Return in the name field confirms the name exactly as offered, with no edit.
            QTest::keyClick(window->findChild<QLineEdit*>(u"NewTxt"_s), Qt::Key_Return);
        });
        browser->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(browser.get()));
        // F6 on the browser opens the name window for the selected file, which sets `asked`.
        QTest::keyClick(browser.get(), Qt::Key_F6);
        QTRY_VERIFY(asked);
        QVERIFY(WaitReady(*browser));
        QVERIFY(QFile::exists(Root() + u"/texts/ sp.txt"_s));
        QVERIFY(!QFile::exists(Root() + u"/texts/sp.txt"_s));

        // Enter on a file opens it; the browser stays.
        UrlCatcher opened;
        // File URLs go to the catcher instead of the desktop. The handler is removed right after,
        // so no later code routes file URLs here.
        QDesktopServices::setUrlHandler(u"file"_s, &opened, "Open");
        files->setFocus();
        QTest::keyClick(files, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(opened.urls.size(), 1, 10000);
        QDesktopServices::unsetUrlHandler(u"file"_s);
        QVERIFY(opened.urls[0].path().endsWith(u" sp.txt"_s));
        QVERIFY(browser->isVisible());
        // An empty Tag shows the browser was never accepted by these Return presses.
        QVERIFY(browser->Tag().isEmpty());
        QCOMPARE(ReadLog().size(), 1); // the folder added, nothing renamed
        QCOMPARE(ReadLog().first().action, u"Ajouter un dossier"_s);
        QCOMPARE(ReadLog().first().folder, u"/c"_s);
        QVERIFY2(messages.Messages().isEmpty(), qPrintable(messages.Messages().value(0).text));
        QFile::remove(Root() + u"/texts/ sp.txt"_s);
    }

    // A quick browse whose destination the memorised tree lacks keeps the destination (OK
    // does not empty it) and offers the full read.
    void destinationMissingFromTheMemorisedTree() {
        // The memorised tree holds only /Site and /Site/images, so the destination /c is not in
        // it.
        QVERIFY(WriteFileBytes(CachePath(), "2\r\n/Site\r\n/Site/images\r\n"));
        MessageBoxHook messages;
        // Declines the full read that the message offers.
        messages.SetNextAnswer(MsgResult::kNo);
        auto browser = OpenBrowser(true, u"/c"_s);
        QVERIFY(WaitReady(*browser));
        QCOMPARE(messages.Messages().size(), 1);
        QVERIFY2(messages.Messages()[0].text.contains(u"« /c »"_s),
                 qPrintable(messages.Messages()[0].text));
        // The re-read button stays available after the refusal.
        QVERIFY(browser->findChild<QPushButton*>(u"RelireBtn"_s)->isVisible());
        QCOMPARE(browser->DossierLbl(), u"/c"_s);
        Press(*browser, 0);
        // OK returns the destination it was given, even though the tree cannot select it.
        QCOMPARE(browser->Result(), u"/c"_s);
    }

    // Deleting the destination folder moves the destination to its parent: the next send
    // would fail on the missing folder.
    void deletedDestinationGoesToItsParent() {
        // Made for this test and deleted by it.
        QVERIFY(QDir().mkpath(Root() + u"/c/sub"_s));
        MessageBoxHook messages;
        ConnectionProfile told;
        ListeDossier browser(*m_internet, *m_control, ContextTelling(u"/c/sub"_s, told));
        browser.show();
        QVERIFY(WaitReady(browser));
        QCOMPARE(browser.DossierLbl(), u"/c/sub"_s);
        // The browser opened on /c/sub, so the delete button acts on it directly. The default
        // answer to the question allows the deletion.
        Press(browser, 3);
        QVERIFY(WaitReady(browser));
        QVERIFY(!QFileInfo::exists(Root() + u"/c/sub"_s));
        // The destination moves to the parent in both the callback and the stored setting.
        QCOMPARE(told.destination, u"/c"_s);
        QCOMPARE(ReadSetting(StandardProfileName(), u"Destination"_s), u"/c"_s);
    }

    // Each refusal says so, with the server's reason when it gave one, and changes nothing:
    // not the tree, not the cache file, not the log.
    void refusals_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("answer"); // typed name, or the folder chosen for a move
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("reason");
        const QString create =
            u"Impossible de créer ce dossier, il doit déjà exister ou le nom est incorrect !"_s;
        const QString rename =
            u"Impossible de renommer ce dossier, il doit déjà exister ou le nom est incorrect !"_s;
        QTest::newRow("add an existing folder")
            << u"/Site"_s << 2 << u"ab"_s << create << u"550 File exists."_s;
        // The name is pasted with a separator. The server gives no reason, so the message ends
        // with the generic text.
        QTest::newRow("add a pasted path") << u"/Site"_s << 2 << u"x/y"_s << create << QString();
        QTest::newRow("rename onto an existing folder")
            << u"/Site/a"_s << 4 << u"ab"_s << rename << u"Un dossier « /ab » existe déjà."_s;
        QTest::newRow("rename to a pasted path")
            << u"/Site/a"_s << 4 << u"c\\d"_s << rename << QString();
        QTest::newRow("delete a folder that holds files")
            << u"/Site/full"_s << 3 << QString()
            << u"Impossible de supprimer ce dossier, il doit contenir des fichiers !"_s
            << u"550 Directory not empty."_s;
        // A move uses the rename text as its start, followed by its own reason.
        QTest::newRow("move into its own subfolder")
            << u"/Site/a"_s << 16 << u"/Site/a/x"_s << rename
            << u"Un dossier ne peut pas aller dans un de ses sous-dossiers."_s;
    }
    void refusals() {
        QFETCH(QString, folder);
        QFETCH(int, button);
        QFETCH(QString, answer);
        QFETCH(QString, message);
        QFETCH(QString, reason);
        MessageBoxHook messages;
        auto browser = OpenBrowser(false);
        QVERIFY(WaitReady(*browser));
        ClickFolder(*browser, folder);
        QVERIFY(WaitReady(*browser));
        // Snapshots of the tree, the cache bytes and the log size. After the refusal, all three
        // must match these exactly.
        const QString shape = Shape(Tree(*browser));
        const QByteArray cache = FileBytes(CachePath());
        const int logSize = int(ReadLog().size());

        // Button 16 opens the chooser, and the other buttons with an answer open the name window.
        // A delete has no answer; its question is left to the hook's default.
        if (button == 16) {
            WhenModal<ChangeDossierFrm>([answer](ChangeDossierFrm* chooser) {
                QTreeView* view = chooser->findChild<QTreeView*>(u"TV"_s);
                auto* model = static_cast<SiteTreeModel*>(view->model());
                view->setCurrentIndex(model->IndexOf(model->Tree().Find(answer)));
                chooser->findChild<QPushButton*>(u"Bouton0"_s)->click();
            });
        } else if (!answer.isEmpty()) {
            // Pasted, not typed: typing drops separators.
            WhenModal<NewDossierFrm>([answer](NewDossierFrm* window) {
                window->findChild<QLineEdit*>(u"NewTxt"_s)->setText(answer);
                window->findChild<QPushButton*>(u"Bouton0"_s)->click();
            });
        }
        Press(*browser, button);
        QVERIFY(WaitReady(*browser));
        QVERIFY(!messages.Messages().isEmpty());
        const QString told = messages.Messages().last().text;
        // When the reason is empty, endsWith of an empty string is always true. Those rows check
        // only the start of the message.
        QVERIFY2(told.startsWith(message) && told.endsWith(reason), qPrintable(told));
        QCOMPARE(Shape(Tree(*browser)), shape);
        QCOMPARE(FileBytes(CachePath()), cache);
        QCOMPARE(int(ReadLog().size()), logSize);
        // The folders and file the commands aimed at are still on the server.
        QVERIFY(QFileInfo(Root() + u"/a/x/y"_s).isDir());
        QVERIFY(QFileInfo(Root() + u"/full/file.txt"_s).exists());
    }

    // From the main window: a folder confirmed in the browser becomes the destination, and
    // the destination command is offered once the folder tree is memorised.
    void mainWindowBrowsesAndChooses() {
        ConnectionProfile profile = m_server->Profile();
        profile.name = StandardProfileName();
        // Stored so the main window loads this profile on start.
        SaveProfile(profile);
        EnvoiFrm window;
        window.show();
        auto* destinationButton = window.findChild<QToolButton*>(u"Bouton14"_s);
        QTRY_VERIFY(window.findChild<QToolButton*>(u"Bouton2"_s)->isEnabled());
        // The destination command stays off while no folder tree is memorised for the profile.
        QVERIFY(!destinationButton->isEnabled());
        // Registered before the click that opens the browser modally. The full read of the real
        // site gets up to 20 s.
        WhenModal<ListeDossier>(
            [](ListeDossier* browser) {
                QVERIFY(WaitReady(*browser));
                ClickFolder(*browser, u"/Site/images"_s);
                QVERIFY(WaitReady(*browser));
                Press(*browser, 0);
            },
            20000);
        // The click on Bouton12 is what opens the browser here.
        QTest::mouseClick(window.findChild<QToolButton*>(u"Bouton12"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(window.findChild<QLineEdit*>(u"Txt1"_s)->text(), u"/images"_s,
                                  20000);
        QCOMPARE(CurrentProfile().destination, u"/images"_s);
        QCOMPARE(ReadSetting(StandardProfileName(), u"Destination"_s), u"/images"_s);
        // The browser's full read wrote the cache file, which turns the destination command on.
        QTRY_VERIFY(destinationButton->isEnabled());
        QVERIFY(window.statusBar()->currentMessage().isEmpty());

        // The chooser opens on the destination; its choice is stored.
        WhenModal<ChangeDossierFrm>([](ChangeDossierFrm* chooser) {
            QTRY_COMPARE(chooser->findChild<QLineEdit*>(u"Pan"_s)->text(), u"/images"_s);
            QTreeView* view = chooser->findChild<QTreeView*>(u"TV"_s);
            auto* model = static_cast<SiteTreeModel*>(view->model());
            // Node 0 is chosen. As with the base in okResult, this stores an empty destination.
            view->setCurrentIndex(model->IndexOf(0));
            chooser->findChild<QPushButton*>(u"Bouton0"_s)->click();
        });
        QTest::mouseClick(destinationButton, Qt::LeftButton);
        QTRY_COMPARE(CurrentProfile().destination, QString());
        QCOMPARE(ReadSetting(StandardProfileName(), u"Destination"_s), QString());
    }

    // A refused login says why, with the server's reply (or, when no server answered, what
    // went wrong), and leaves nothing half-open.
    void refusedLoginBeforeTheBrowser_data() {
        QTest::addColumn<bool>("noServer");
        QTest::newRow("wrong password") << false;
        QTest::newRow("nobody listening") << true;
    }
    void refusedLoginBeforeTheBrowser() {
        QFETCH(bool, noServer);
        ConnectionProfile profile = m_server->Profile();
        profile.name = StandardProfileName();
        profile.password = u"wrong"_s;
        if (noServer)
            profile.port = 1;
        SaveProfile(profile);
        MessageBoxHook messages;
        EnvoiFrm window;
        window.show();
        auto* browse = window.findChild<QToolButton*>(u"Bouton2"_s);
        QTRY_VERIFY(browse->isEnabled());
        QTest::mouseClick(browse, Qt::LeftButton);
        // The browse button stays off while the login is tried, then comes back on.
        QVERIFY(!browse->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(messages.Messages().size(), 1, 20000);
        QVERIFY(browse->isEnabled());
        const QString prefix = u"Connection au site impossible:\n\n"_s;
        // A wrong password must quote the server's 530 reply. Both cases need more than 10
        // characters after the prefix, so a reason is always shown.
        QVERIFY2(
            messages.Messages()[0].text.startsWith(prefix + (noServer ? QString() : u"530"_s)) &&
                messages.Messages()[0].text.size() > prefix.size() + 10,
            qPrintable(messages.Messages()[0].text));
        QCOMPARE(messages.Messages()[0].title, u"Connexion au Site - 127.0.0.1"_s);
        QCOMPARE(messages.Messages()[0].style, MsgStyle::kExclamation);
        QVERIFY(window.statusBar()->currentMessage().isEmpty());
        // Bouton7 is still enabled after the failed login.
        QVERIFY(window.findChild<QToolButton*>(u"Bouton7"_s)->isEnabled());
    }

    // The chooser over the cache file alone: a subdomain sees its part and gets paths relative
    // to it; a missing file ends as a cancel after its message.
    void chooserForASubdomain() {
        ConnectionProfile profile = m_server->Profile();
        profile.subdomain = u"blog"_s;
        QFile file(SiteCachePath(profile));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // /Site/blogs is included to show it stays out of the blog subdomain's view.
        file.write(
            "5\r\n/Site\r\n/Site/blog\r\n/Site/blog/css\r\n/Site/blog/js\r\n/Site/blogs\r\n");
        file.close();
        ChangeDossierFrm chooser(profile, AccountLabel(profile));
        chooser.SetSelection(u"/blog/css"_s);
        WhenModal<ChangeDossierFrm>([](ChangeDossierFrm* window) {
            QTRY_COMPARE(window->findChild<QLineEdit*>(u"Pan"_s)->text(), u"/css"_s);
            QCOMPARE(Shape(Tree(*window)), u"/blog\n  css\n  js\n"_s);
            // Two folders, css and js; the /blog root is not counted.
            QCOMPARE(window->findChild<QLabel*>(u"NbDirLbl"_s)->text(), u"Total : 2 dossier(s)"_s);
            // Clicking a folder updates the path box at once, relative to /blog.
            ClickFolder(*window, u"/blog/js"_s);
            QCOMPARE(window->findChild<QLineEdit*>(u"Pan"_s)->text(), u"/js"_s);
            window->findChild<QPushButton*>(u"Bouton0"_s)->click();
        });
        chooser.exec();
        QCOMPARE(chooser.Tag(), u"1"_s);
        QCOMPARE(chooser.Selection(), u"/js"_s);

        // A subdomain the file does not hold: nothing to choose, and "&OK   " cannot empty the
        // destination.
        profile.subdomain = u"nope"_s;
        ChangeDossierFrm unknown(profile, AccountLabel(profile));
        WhenModal<ChangeDossierFrm>([](ChangeDossierFrm* window) {
            auto* ok = window->findChild<QPushButton*>(u"Bouton0"_s);
            QTRY_COMPARE(window->findChild<QLabel*>(u"NbDirLbl"_s)->text(),
                         u"Total : 0 dossier(s)"_s);
            QVERIFY(!ok->isEnabled());
            // With OK disabled, Return must not close the chooser; the window is then rejected by
            // hand.
            QTest::keyClick(window, Qt::Key_Return);
            QVERIFY(window->isVisible());
            window->reject();
        });
        unknown.exec();
        QCOMPARE(unknown.Tag(), QString());

        // Without the cache file, the chooser shows its message and ends unaccepted. The timer
        // ends the modal loop if the window does not close on its own.
        QFile::remove(SiteCachePath(profile));
        MessageBoxHook messages;
        ChangeDossierFrm missing(profile, AccountLabel(profile));
        QTimer::singleShot(5000, &missing, &QDialog::reject); // in case it stayed open
        missing.exec();
        QCOMPARE(missing.Tag(), QString());
        QCOMPARE(messages.Messages().size(), 1);
        QVERIFY(messages.Messages()[0].text.startsWith(u"Pour bénéficier de cette fonction"_s));
    }

    // No 16-bit limit: 100,000 folders load, rebuild and show, the last one reachable.
    void hundredThousandFoldersShow() {
        // The header counts /Site plus 100 folders with 999 children each: 100 × 1000 = 100000
        // paths, 100001 with the root. The total label leaves the root out.
        QByteArray bytes = "100001\r\n/Site\r\n";
        for (int a = 0; a < 100; ++a) {
            bytes += "/Site/d" + QByteArray::number(a) + "\r\n";
            for (int b = 0; b < 999; ++b)
                bytes += "/Site/d" + QByteArray::number(a) + "/e" + QByteArray::number(b) + "\r\n";
        }
        const ConnectionProfile profile = m_server->Profile();
        QFile file(SiteCachePath(profile));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        ChangeDossierFrm chooser(profile, AccountLabel(profile));
        // /d99/e998 is the last path written, so reaching it shows nothing was cut off.
        chooser.SetSelection(u"/d99/e998"_s);
        WhenModal<ChangeDossierFrm>(
            [](ChangeDossierFrm* window) {
                QTRY_COMPARE(window->findChild<QLineEdit*>(u"Pan"_s)->text(), u"/d99/e998"_s);
                QCOMPARE(window->findChild<QLabel*>(u"NbDirLbl"_s)->text(),
                         u"Total : 100000 dossier(s)"_s);
                // Bouton1 cancels, so Tag stays empty. The handler gets 60 s to load and show the
                // tree.
                window->findChild<QPushButton*>(u"Bouton1"_s)->click();
            },
            60000);
        chooser.exec();
        QCOMPARE(chooser.Tag(), QString());
    }

    // A cancelled name window or a blank name sends nothing.
    void cancelledNameChangesNothing() {
        auto browser = OpenBrowser(false);
        QVERIFY(WaitReady(*browser));
        const QString shape = Shape(Tree(*browser));
        // A name made only of spaces counts as blank and sends nothing. The fresh data folder's
        // log stays empty.
        AnswerName(u"   "_s);
        Press(*browser, 2);
        QVERIFY(WaitReady(*browser));
        QCOMPARE(Shape(Tree(*browser)), shape);
        QVERIFY(ReadLog().isEmpty());
    }
};

// Builds the application object the widgets need and runs every private slot as a test.
QTEST_MAIN(TestSiteBrowser)
#include "tst_sitebrowser.moc"
