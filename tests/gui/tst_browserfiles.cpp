// The site browser's file commands on real servers, driven as a person does: deleting with a
// refusal in the middle, renaming and moving without losing a file, the addresses copied, the
// edit round trip in the file's own encoding, a failed send-back, a download that fails or is
// stopped over an existing file, the index page published, the subdomain defined and the
// statistics window.
#include "BrowserDriving.h"
#include "FileBytes.h"
#include "TestDataFolder.h"
#include "TestFtpServer.h"
#include "UrlCatcher.h"
#include "app/AppPaths.h"
#include "journal/ActivityLog.h"
#include "profiles/ProfileStore.h"
#include "remote/FtpControl.h"
#include "remote/InternetSession.h"
#include "remote/TrustStore.h"
#include "site/ChangeDossierFrm.h"
#include "site/SiteCache.h"
#include "site/StatSite.h"
#include "transfer/EditFrm.h"
#include "transfer/TelechargeFrm.h"
#include "transfer/UpLoadFrm.h"
#include "ui/MessageBox.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <curl/curl.h>

using namespace kestrane;
using namespace kestrane::testing;

namespace {

// The public address put into every browser's profile. Copied addresses and opened downloads must
// begin with it.
const QString kPublic = u"http://exemple.fr"_s;

// A server with its two connections, as the main window hands them to the browser.
struct Site {
    // The server is built at once. The two connections stay empty until StartSite or the test
    // fills them, as overSecureConnections does after trusting the server.
    explicit Site(const QStringList& options,
                  TestFtpServer::Kind kind = TestFtpServer::Kind::Pyftpdlib)
        : server(kind, options) {}
    TestFtpServer server;
    // The browser receives this session and the control by reference. Each test declares the
    // browser after its site, so the browser is destroyed first.
    std::unique_ptr<InternetSession> internet;
    std::unique_ptr<FtpControl> control;
    QString Root() const { return server.RootPath(); }
};

// Selects the rows of these names with Ctrl-clicks, as a person picks several files.
void SelectFiles(QDialog& window, const QStringList& names) {
    // The selection is cleared first, so files picked by an earlier call are not kept.
    QTreeView* view = Files(window);
    view->clearSelection();
    for (const QString& name : names) {
        // indexOf gives -1 for a name not listed, and the check below then names it.
        const int row = int(Column(view, 0).indexOf(name));
        QVERIFY2(row >= 0, qPrintable(name));
        const QModelIndex index = view->model()->index(row, 0);
        // The row is scrolled into view before the click. Otherwise visualRect could point outside
        // the viewport and the click would miss.
        view->scrollTo(index);
        // Ctrl toggles each row. Asking for the same name twice would therefore unselect it, and
        // the count check after the loop would catch that.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          view->visualRect(index).center());
    }
    // The count of selected rows must match the names asked for. This confirms that every click
    // landed on a distinct row.
    QCOMPARE(view->selectionModel()->selectedRows().size(), names.size());
}

// Returns, in journal order, the object of each journal entry whose action matches.
QStringList LoggedObjects(const QString& action) {
    QStringList objects;
    for (const LogEntry& entry : ReadLog()) {
        if (entry.action == action)
            objects.append(entry.object);
    }
    return objects;
}

// Returns the texts of the message boxes the hook recorded, in the order they were shown.
QStringList MessageTexts(const MessageBoxHook& hook) {
    QStringList texts;
    for (const RecordedMessage& message : hook.Messages())
        texts.append(message.text);
    return texts;
}

// A key pressed in the browser, once it is the active window again (a window it opened may
// just have closed).
void KeyToBrowser(QDialog& browser, Qt::Key key) {
    browser.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&browser));
    // The key goes to the dialog itself, which handles F6, F7 and F8 here.
    QTest::keyClick(&browser, key);
}

// Picks a folder of the chooser by its key and confirms.
void AnswerChooser(const QString& key) {
    // Registered before the command that opens the chooser, so it runs once the chooser is shown
    // modally.
    WhenModal<ChangeDossierFrm>([key](ChangeDossierFrm* chooser) {
        QTreeView* view = chooser->findChild<QTreeView*>(u"TV"_s);
        auto* model = static_cast<SiteTreeModel*>(view->model());
        // Waits until the chooser's tree holds the key, such as "/Site/dest", before selecting it.
        QTRY_VERIFY(model->Tree().Find(key) >= 0);
        view->setCurrentIndex(model->IndexOf(model->Tree().Find(key)));
        // Bouton0 confirms the choice and closes the chooser.
        chooser->findChild<QPushButton*>(u"Bouton0"_s)->click();
    });
}

} // namespace

// Every test starts its own server and gets a fresh data folder, so journal, settings and cache
// files begin empty.
class TestBrowserFiles : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_data;

    // A server that fails to start only warns. The test then fails at its first remote step.
    std::unique_ptr<Site> StartSite(const QStringList& options = {}) {
        auto site = std::make_unique<Site>(options);
        QString error;
        if (!site->server.Start(&error))
            qWarning("%s", qPrintable(error));
        site->internet = std::make_unique<InternetSession>();
        // The internet session is opened before logging in. The login is awaited for up to 10 s,
        // so the browser starts on a connected session.
        site->internet->OpenInternet();
        RemoteTask* login = site->internet->Connect(site->server.Settings(), site->internet.get());
        if (!QTest::qWaitFor([login] { return login->IsFinished(); }, 10000))
            qWarning("the login did not end");
        site->control = std::make_unique<FtpControl>();
        // The control uses the same settings as the session, so both reach the same server.
        site->control->SetSettings(site->server.Settings());
        return site;
    }

    std::unique_ptr<ListeDossier> OpenBrowser(Site& site, const QString& destination,
                                              BrowserContext context = {}, bool quick = false) {
        // The context's profile is replaced by the server's profile, renamed to the standard one
        // and given kPublic. Settings written during the test are then read under
        // StandardProfileName().
        context.profile = site.server.Profile();
        context.profile.name = StandardProfileName();
        context.profile.publicAddress = kPublic;
        context.accountLabel = AccountLabel(context.profile);
        context.destination = destination;
        context.quickBrowse = quick;
        // The browser is shown at once. Every caller waits with WaitReady before acting.
        auto browser = std::make_unique<ListeDossier>(*site.internet, *site.control, context);
        browser->show();
        return browser;
    }

private slots:
    // libcurl's global setup is done once, before the first session.
    void initTestCase() { curl_global_init(CURL_GLOBAL_ALL); }
    void cleanupTestCase() { curl_global_cleanup(); }
    // A fresh data folder each time keeps the journal and cache of one test out of the next.
    void init() { m_data = UseFreshDataFolder(); }

    // Each file is judged by its own deletion: the refused one stays, the others go and are
    // logged, and one summary tells what was refused and why.
    void deleteThreeFilesWithTheSecondRefused() {
        // The server refuses to delete b.txt only, which puts the refusal between two accepted
        // deletions.
        auto site = StartSite({u"--refuse-delete"_s, u"b.txt"_s});
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            QVERIFY(WriteFileBytes(site->Root() + u"/docs/"_s + QLatin1String(name), "x"));
        MessageBoxHook messages;
        auto browser = OpenBrowser(*site, u"/docs"_s);
        QVERIFY(WaitReady(*browser));
        SelectFiles(*browser, {u"a.txt"_s, u"b.txt"_s, u"c.txt"_s});
        QTest::keyClick(Files(*browser), Qt::Key_Delete);
        QVERIFY(WaitReady(*browser));
        // Exactly two messages: the confirmation, then one summary that carries the server's own
        // 550 reply for b.txt.
        QCOMPARE(MessageTexts(messages),
                 (QStringList{u"Voulez-vous supprimer les 3 fichiers sélectionnés ?"_s,
                              u"1 fichier n'a pas pu être supprimé : b.txt — 550 Deleting this "
                              "file is not allowed."_s}));
        // Checked both on disk and in the list. The list must drop only the files actually
        // deleted.
        QCOMPARE(QDir(site->Root() + u"/docs"_s).entryList(QDir::Files), QStringList{u"b.txt"_s});
        QCOMPARE(Column(Files(*browser), 0), QStringList{u"b.txt"_s});
        QStringList deleted = LoggedObjects(u"Effacer un fichier"_s);
        // Sorted, because the order of the journal entries is not part of the rule.
        deleted.sort();
        QCOMPARE(deleted, QStringList({u"a.txt"_s, u"c.txt"_s}));
    }

    // A command already sent when the browser closes (a server answering 700 ms late) is seen
    // through: the server makes the change, and the journal and the cache file record it.
    void closingDuringALateCommandKeepsTheRecord() {
        // Every reply is delayed by 700 ms, so a command can still be pending when the browser
        // goes.
        auto site = StartSite({u"--reply-delay-ms"_s, u"700"_s});
        QVERIFY(WriteFileBytes(site->Root() + u"/docs/vieux.txt"_s, "x"));
        const QString cache = SiteCachePath(site->server.Profile());
        // The cache is seeded with a count line and two folders. The new folder must then be added
        // to it.
        QVERIFY(WriteFileBytes(cache, "2\r\n/Site\r\n/Site/docs\r\n"));
        MessageBoxHook messages;
        auto browser = OpenBrowser(*site, u"/docs"_s, {}, true);
        QVERIFY(WaitReady(*browser));
        // Waits for the status that shows the command running, then 200 ms more. The browser is
        // destroyed while the reply is still on its way.
        const auto closeWhileWaiting = [&](const QString& status) {
            QVERIFY(QTest::qWaitFor([&] { return Status(*browser).startsWith(status); }, 5000));
            QTest::qWait(200); // the command has left
            browser.reset();
        };

        // The name answer is registered before the press that asks for it. Press with 2 adds a
        // folder, as the status checked below shows.
        AnswerName(u"nouveau"_s);
        Press(*browser, 2);
        closeWhileWaiting(u"Ajout du dossier"_s);
        QVERIFY(QFileInfo(site->Root() + u"/docs/nouveau"_s).isDir());
        QCOMPARE(LoggedObjects(u"Ajouter un dossier"_s), QStringList{u"nouveau"_s});
        // The record in the cache file is made even though the browser that sent the command no
        // longer exists.
        QVERIFY(FileBytes(cache).contains("/Site/docs/nouveau\r\n"));

        // Reopened in quick browse mode for the second command, which is a deletion.
        browser = OpenBrowser(*site, u"/docs"_s, {}, true);
        QVERIFY(WaitReady(*browser));
        SelectFiles(*browser, {u"vieux.txt"_s});
        QTest::keyClick(Files(*browser), Qt::Key_Delete);
        closeWhileWaiting(u"Suppression des fichiers"_s);
        QVERIFY(!QFile::exists(site->Root() + u"/docs/vieux.txt"_s));
        QCOMPARE(LoggedObjects(u"Effacer un fichier"_s), QStringList{u"vieux.txt"_s});
    }

    // The expected reason ends the failure message. It is either the browser's own sentence for a
    // name in use or the server's reply.
    void renameFile_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<bool>("renamed");
        QTest::addColumn<QString>("reason");
        QTest::newRow("renamed") << QStringList() << u"d.txt"_s << true << QString();
        QTest::newRow("name in use")
            << QStringList() << u"b.txt"_s << false << u"Un fichier « b.txt » existe déjà."_s;
        // A permission set under which the server refuses the rename, answering 550.
        QTest::newRow("server refuses") << QStringList{u"--perm"_s, u"elradmwMT"_s} << u"d.txt"_s
                                        << false << u"550 Not enough privileges."_s;
    }
    // a.txt is renamed with F6. In every row, b.txt must keep its content "b".
    void renameFile() {
        QFETCH(QStringList, options);
        QFETCH(QString, newName);
        QFETCH(bool, renamed);
        QFETCH(QString, reason);
        auto site = StartSite(options);
        QVERIFY(WriteFileBytes(site->Root() + u"/docs/a.txt"_s, "a"));
        QVERIFY(WriteFileBytes(site->Root() + u"/docs/b.txt"_s, "b"));
        MessageBoxHook messages;
        auto browser = OpenBrowser(*site, u"/docs"_s);
        QVERIFY(WaitReady(*browser));
        SelectFiles(*browser, {u"a.txt"_s});
        AnswerName(newName);
        KeyToBrowser(*browser, Qt::Key_F6);
        QVERIFY(WaitReady(*browser));
        QCOMPARE(FileBytes(site->Root() + u"/docs/b.txt"_s), "b");
        // The content "a" must be found under the new name when the rename succeeds, and under the
        // old one when it fails.
        QCOMPARE(FileBytes(site->Root() + u"/docs/"_s + (renamed ? newName : u"a.txt"_s)), "a");
        if (renamed) {
            QVERIFY(messages.Messages().isEmpty());
            // The journal's only entry names both sides of the rename.
            QCOMPARE(ReadLog().first().object, u"a.txt -> d.txt"_s);
        } else {
            QCOMPARE(MessageTexts(messages).size(), 1);
            const QString told = MessageTexts(messages).first();
            QVERIFY2(told.startsWith(u"Impossible de renommer ce fichier, il doit déjà exister ou "
                                     "le nom est incorrect !"_s) &&
                         told.endsWith(reason),
                     qPrintable(told));
            // A failed rename writes nothing to the journal.
            QVERIFY(ReadLog().isEmpty());
        }
    }

    // A file moved onto one of the same name replaces it only when the person said so, naming
    // both, and only once it is in place; a refused move leaves both and is told; the top folder
    // of the account is a destination too, journalled "/".
    void moveFiles_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<int>("replace"); // the answer to the question, when there is one
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QStringList>("told");
        const QString move = u"Voulez-vous déplacer le fichier sélectionné ?"_s;
        // Both full paths are named in the question, so the person can see which file is lost.
        const QString replace = u"Le fichier « /docs/a.txt » remplacera le fichier « /dest/a.txt » "
                                "déjà présent.\n\nOui : les remplacer. Non : ne déplacer que les "
                                "autres fichiers."_s;
        // Answering Yes to the replacement moves the file, and its content "new" takes the place
        // of "old".
        QTest::newRow("onto an existing file")
            << QStringList{u"--no-rename-onto-existing"_s} << u"/Site/dest"_s
            << int(MsgResult::kYes) << true << QStringList{move, replace};
        // Answering No leaves both files where they were, after the same two questions.
        QTest::newRow("onto an existing file, not replaced")
            << QStringList() << u"/Site/dest"_s << int(MsgResult::kNo) << false
            << QStringList{move, replace};
        // The server refuses to rename a.txt, so a third message tells of the refusal and the move
        // does not happen.
        QTest::newRow("refused")
            << QStringList{u"--no-rename-onto-existing"_s, u"--refuse-rename-from"_s, u"a.txt"_s}
            << u"/Site/dest"_s << int(MsgResult::kYes) << false
            << QStringList{move, replace,
                           u"1 fichier n'a pas pu être déplacé : a.txt — 550 Renaming this file "
                           "is not allowed."_s};
        // There is no a.txt at the top, so only the first question is asked.
        QTest::newRow("to the top folder")
            << QStringList() << u"/Site"_s << int(MsgResult::kYes) << true << QStringList{move};
    }
    void moveFiles() {
        QFETCH(QStringList, options);
        QFETCH(QString, destination);
        QFETCH(int, replace);
        QFETCH(bool, moved);
        QFETCH(QStringList, told);
        // /docs/a.txt holds "new" and /dest/a.txt holds "old". Which content ends up where shows
        // whether the move and the replacement happened.
        auto site = StartSite(options);
        QVERIFY(WriteFileBytes(site->Root() + u"/docs/a.txt"_s, "new"));
        QVERIFY(WriteFileBytes(site->Root() + u"/docs/b.txt"_s, "b"));
        QVERIFY(WriteFileBytes(site->Root() + u"/dest/a.txt"_s, "old"));
        // The destination key loses its first 5 characters, "/Site". For example, "/Site/dest"
        // gives Root + "/dest/a.txt", and "/Site" gives Root + "/a.txt".
        const QString target = site->Root() + destination.mid(5) + u"/a.txt"_s;
        MessageBoxHook messages;
        auto browser = OpenBrowser(*site, u"/docs"_s);
        QVERIFY(WaitReady(*browser));
        SelectFiles(*browser, {u"a.txt"_s});
        // The chooser is answered before F7 opens it.
        AnswerChooser(destination);
        // The answers are queued in order: OK to the move question, then the row's answer to the
        // replacement question.
        messages.SetNextAnswer(MsgResult::kOk);
        messages.SetNextAnswer(replace);
        KeyToBrowser(*browser, Qt::Key_F7);
        QVERIFY(WaitReady(*browser));
        QCOMPARE(MessageTexts(messages), told);
        QCOMPARE(QFileInfo::exists(site->Root() + u"/docs/a.txt"_s), !moved);
        // The result is "new" when the file moved and "old" when /dest kept its file. Otherwise it
        // is an empty result, since no a.txt exists at the top.
        QCOMPARE(FileBytes(target), moved ? "new" : (destination.endsWith(u"dest") ? "old" : ""));
        if (destination.endsWith(u"dest")) {
            // Hidden files are listed too. After a replacement, only a.txt may remain in /dest,
            // with nothing left over beside it.
            QCOMPARE(QDir(site->Root() + u"/dest"_s).entryList(QDir::Files | QDir::Hidden),
                     QStringList{u"a.txt"_s});
        }
        QCOMPARE(Column(Files(*browser), 0).contains(u"a.txt"_s), !moved);
        const QList<LogEntry> log = ReadLog();
        QCOMPARE(log.size(), moved ? 1 : 0);
        if (moved) {
            QCOMPARE(log.first().action, u"Déplacer un fichier"_s);
            QCOMPARE(log.first().folder, u"a.txt"_s);
            // The folder field holds the file name and the object holds the source and
            // destination. For example, "/Site" becomes "/docs -> /".
            QCOMPARE(log.first().object,
                     u"/docs -> "_s + (destination == u"/Site" ? u"/"_s : destination.mid(5)));
        }
    }

    void copyAddressesAndPublicDownload() {
        auto site = StartSite();
        // The names hold a space, "?" and "#". Each of them has to be escaped in an address.
        QVERIFY(WriteFileBytes(site->Root() + u"/docs/a b.pdf"_s, "x"));
        QVERIFY(WriteFileBytes(site->Root() + u"/docs/c.txt"_s, "x"));
        QVERIFY(WriteFileBytes(site->Root() + u"/pub/quoi?#1.txt"_s, "x"));
        MessageBoxHook messages;
        auto browser = OpenBrowser(*site, u"/docs"_s);
        QVERIFY(WaitReady(*browser));
        SelectFiles(*browser, {u"a b.pdf"_s, u"c.txt"_s});
        // Press with 8 copies the public addresses of the selected files.
        Press(*browser, 8);
        // In the list's order, whatever the order of the clicks.
        QStringList shown = Column(Files(*browser), 0);
        for (QString& name : shown)
            name = kPublic + u"/docs/"_s + name;
        QString clipboard = shown.join(u"\r\n"_s);
        // Addresses are joined with CR LF and spaces become %20. For example, "a b.pdf" gives
        // kPublic + "/docs/a%20b.pdf".
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard.replace(u' ', u"%20"_s));
        // The message shows the same addresses joined with LF and without escaping.
        QCOMPARE(MessageTexts(messages).value(0),
                 u"L'adresse suivante est copiée dans le presse-papiers :\n\n"_s +
                     shown.join(u'\n'));

        messages.Clear();
        // Press with 10 opens one file at its public address. With two files selected, it only
        // asks for a single file.
        Press(*browser, 10);
        QCOMPARE(MessageTexts(messages),
                 QStringList{u"Vous ne devez sélectionner qu'un seul fichier !"_s});
        UrlCatcher catcher;
        // The catcher takes every http address the program opens, so nothing reaches a real
        // browser. It is removed before the checks.
        QDesktopServices::setUrlHandler(u"http"_s, &catcher, "Open");
        SelectFiles(*browser, {u"a b.pdf"_s});
        Press(*browser, 10);
        // A name holding "?" or "#" is still the file's name, not a query or a fragment.
        ClickFolder(*browser, u"/Site/pub"_s);
        QVERIFY(WaitReady(*browser));
        SelectFiles(*browser, {u"quoi?#1.txt"_s});
        Press(*browser, 10);
        QDesktopServices::unsetUrlHandler(u"http"_s);
        QCOMPARE(catcher.urls.size(), 2);
        QCOMPARE(catcher.urls[0].toEncoded(), kPublic.toLatin1() + "/docs/a%20b.pdf");
        // "?" and "#" are encoded as %3F and %23, so both stay part of the path.
        QCOMPARE(catcher.urls[1].toEncoded(), kPublic.toLatin1() + "/pub/quoi%3F%231.txt");
    }

    // A byte nobody touched goes back unchanged, through the editor window: a character typed
    // and erased gives the file's own bytes back, one typed at the start changes only that
    // (its encoding, every line's own end, characters a text box takes for breaks).
    void editRoundTrip_data() {
        // markBytes is the length of the byte order mark, and the typed character goes right after
        // it.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("markBytes");
        QTest::addColumn<QByteArray>("typed"); // "à" in the file's encoding
        // The UTF-8 bytes of "à", the character typed in every row whose file is UTF-8.
        const QByteArray utf8 = "\xC3\xA0";
        QTest::newRow("UTF-8 CR LF")
            << QByteArray("<p>\xC3\xA9t\xC3\xA9</p>\r\nfin\r\n") << 0 << utf8;
        QTest::newRow("Windows-1252 CR LF")
            << QByteArray("<p>\xE9t\xE9</p>\r\nfin\r\n") << 0 << QByteArray("\xE0");
        QTest::newRow("CR only") << QByteArray("<p>\ra\rfin\r") << 0 << utf8;
        QTest::newRow("mixed CR LF and LF") << QByteArray("<p>\r\na\nb\r\nfin\n") << 0 << utf8;
        // One CR among LF ends. Each line's end must come back as it was.
        QTest::newRow("a lone CR") << QByteArray("<p>\na\rb\nfin\n") << 0 << utf8;
        QTest::newRow("separators in a script") << QByteArray("var s = \"a\xE2\x80\xA8"
                                                              "b\xE2\x80\xA9"
                                                              "c\xEF\xB7\x90"
                                                              "d\xEF\xB7\x91"
                                                              "\";\n")
                                                << 0 << utf8;
        // The 18 bytes keep the NUL halves of the UTF-16 characters, which a bare pointer would
        // cut at the first NUL.
        QTest::newRow("UTF-16 with its mark")
            << QByteArray("\xFF\xFE<\0p\0>\0\r\0\n\0\xE9\0\r\0\n\0", 18) << 2
            << QByteArray("\xE0\0", 2);
        // The big-endian form puts the zero byte first, so the typed character's two bytes are
        // also reversed.
        QTest::newRow("UTF-16 big-endian with its mark")
            << QByteArray("\xFE\xFF\0<\0p\0>\0\n\0\xE9", 12) << 2 << QByteArray("\0\xE0", 2);
    }
    void editRoundTrip() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, markBytes);
        QFETCH(QByteArray, typed);
        auto site = StartSite();
        const QString remote = site->Root() + u"/docs/page.html"_s;
        QVERIFY(WriteFileBytes(remote, bytes));
        MessageBoxHook messages;
        auto browser = OpenBrowser(*site, u"/docs"_s);
        QVERIFY(WaitReady(*browser));
        // First pass: x is typed and then erased, and the file must come back byte for byte.
        // Second pass: "à" is typed at the start.
        for (const bool change : {false, true}) {
            SelectFiles(*browser, {u"page.html"_s});
            bool edited = false;
            WhenModal<EditFrm>(
                [change, &edited](EditFrm* editor) {
                    QCOMPARE(editor->windowTitle(), u"Editer: /docs/page.html"_s);
                    auto* text = editor->findChild<QPlainTextEdit*>(u"EditTxt"_s);
                    QVERIFY(QTest::qWaitForWindowActive(editor));
                    text->moveCursor(QTextCursor::Start);
                    if (change) {
                        // The key event carries its text, so "à" is inserted whatever the keyboard
                        // layout.
                        QTest::sendKeyEvent(QTest::Click, text, Qt::Key_Agrave, u"à"_s, {});
                    } else {
                        QTest::keyClick(text, Qt::Key_X);
                        QTest::keyClick(text, Qt::Key_Backspace);
                    }
                    // Bouton0 sends the text back to the server.
                    editor->findChild<QPushButton*>(u"Bouton0"_s)->click();
                    // The window closes once the file is back on the server.
                    QVERIFY(QTest::qWaitFor([editor] { return !editor->isVisible(); }, 10000));
                    edited = true;
                },
                20000);
            // F8 opens the editor on the selected file. The handler registered above does the
            // typing.
            KeyToBrowser(*browser, Qt::Key_F8);
            QVERIFY(QTest::qWaitFor([&] { return edited; }, 20000));
            QVERIFY(WaitReady(*browser));
            // For example, the little-endian UTF-16 row gives its two mark bytes, then "à" as two
            // bytes, then the original bytes from offset 2.
            QCOMPARE(FileBytes(remote),
                     change ? bytes.left(markBytes) + typed + bytes.mid(markBytes) : bytes);
            // The edited file is still selected after the round trip.
            QCOMPARE(Files(*browser)->selectionModel()->selectedRows().size(), 1);
        }
        // A round trip that only changes bytes shows no message at all.
        QVERIFY2(messages.Messages().isEmpty(), qPrintable(MessageTexts(messages).join(u'\n')));
        // Each save is a change of the site: journalled.
        QCOMPARE(LoggedObjects(u"Modifier un fichier"_s),
                 (QStringList{u"page.html"_s, u"page.html"_s}));
    }

    // Over FTP with TLS, its certificate trusted, and over SFTP, its host key trusted: the full
    // read, a folder added and an edit round trip work as over plain FTP, through the same
    // windows.
    void overSecureConnections_data() {
        QTest::addColumn<bool>("ssh");
        QTest::newRow("FTP over TLS") << false;
        QTest::newRow("SFTP") << true;
    }
    void overSecureConnections() {
        QFETCH(bool, ssh);
        // Both kinds need root, and the sshd kind is used to decide whether to skip.
        if (!TestFtpServer::Available(TestFtpServer::Kind::Sshd))
            QSKIP("vsftpd and sshd need root");
        // Built directly rather than with StartSite, because the server must be trusted before the
        // login.
        Site site(ssh ? QStringList{} : QStringList{u"--tls"_s, u"explicit"_s},
                  ssh ? TestFtpServer::Kind::Sshd : TestFtpServer::Kind::Vsftpd);
        QString error;
        QVERIFY2(site.server.Start(&error), qPrintable(error));
        // SFTP pins the host key and FTP over TLS pins the certificate. The chosen fingerprint
        // must come back in the profile's settings.
        const QString trusted =
            ssh ? site.server.HostKeyFingerprint() : site.server.CertificateFingerprint();
        TrustForThisRun(site.server.Host(), site.server.Port(), trusted);
        QVERIFY(WriteFileBytes(site.Root() + u"/docs/page.html"_s, "<p>bonjour</p>"));
        QVERIFY(QDir().mkpath(site.Root() + u"/docs/images"_s));
        // Called after the files are written, so that the server's account can reach them.
        site.server.GrantFilesToServer();
        const QFile::Permissions privateFile = QFile::ReadOwner | QFile::WriteOwner;
        // The file is made owner-only before the edit, and the permission check after the edit
        // relies on this.
        QVERIFY(QFile::setPermissions(site.Root() + u"/docs/page.html"_s, privateFile));
        const RemoteSettings settings = SettingsOf(site.server.Profile());
        QCOMPARE(settings.pinnedFingerprint, trusted);
        site.internet = std::make_unique<InternetSession>();
        site.internet->OpenInternet();
        // The login uses the settings that carry the pinned fingerprint.
        RemoteTask* login = site.internet->Connect(settings, site.internet.get());
        QVERIFY(QTest::qWaitFor([login] { return login->IsFinished(); }, 10000));
        QVERIFY2(login->Result().Ok(), qPrintable(login->Result().message));
        site.control = std::make_unique<FtpControl>();
        site.control->SetSettings(settings);

        MessageBoxHook messages;
        auto browser = OpenBrowser(site, u"/docs"_s);
        QVERIFY(WaitReady(*browser));
        // The folder tree is read over the secure connection and must show images.
        QVERIFY2(Shape(Tree(*browser)).contains(u"images"_s), qPrintable(Shape(Tree(*browser))));
        QCOMPARE(browser->DossierLbl(), u"/docs"_s);
        AnswerName(u"nouveau"_s);
        Press(*browser, 2);
        QVERIFY(WaitReady(*browser));
        QVERIFY(QFileInfo(site.Root() + u"/docs/nouveau"_s).isDir());
        QCOMPARE(LoggedObjects(u"Ajouter un dossier"_s), QStringList{u"nouveau"_s});
        ClickFolder(*browser, u"/Site/docs"_s);
        QVERIFY(WaitReady(*browser));
        SelectFiles(*browser, {u"page.html"_s});
        WhenModal<EditFrm>(
            [](EditFrm* editor) {
                auto* text = editor->findChild<QPlainTextEdit*>(u"EditTxt"_s);
                QVERIFY(QTest::qWaitForWindowActive(editor));
                // The cursor is put at the end, so "!" is appended after the original text.
                text->moveCursor(QTextCursor::End);
                QTest::keyClicks(text, u"!"_s);
                editor->findChild<QPushButton*>(u"Bouton0"_s)->click();
            },
            20000);
        KeyToBrowser(*browser, Qt::Key_F8);
        // The file is polled until the sent-back text arrives.
        QTRY_COMPARE_WITH_TIMEOUT(FileBytes(site.Root() + u"/docs/page.html"_s),
                                  QByteArray("<p>bonjour</p>!"), 20000);
        QVERIFY(WaitReady(*browser));
        // The edited file is still the owner's alone.
        QCOMPARE(QFileInfo(site.Root() + u"/docs/page.html"_s).permissions() &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        QVERIFY2(messages.Messages().isEmpty(), qPrintable(MessageTexts(messages).join(u'\n')));
        // The trust given for this run is forgotten once the checks pass.
        ForgetThisRunsTrust();
    }

    // A file that is no text (NUL bytes) is refused before the editor opens; nothing is sent.
    void binaryFileIsNotEdited() {
        auto site = StartSite();
        // The explicit length of 15 keeps the NUL bytes that make the file no text.
        const QByteArray sheet("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\r\n\0\x01\r", 15);
        const QString remote = site->Root() + u"/docs/tableau.xls"_s;
        QVERIFY(WriteFileBytes(remote, sheet));
        MessageBoxHook messages;
        auto browser = OpenBrowser(*site, u"/docs"_s);
        QVERIFY(WaitReady(*browser));
        SelectFiles(*browser, {u"tableau.xls"_s});
        KeyToBrowser(*browser, Qt::Key_F8);
        // The refusal message arrives without an editor being opened.
        QVERIFY(QTest::qWaitFor([&] { return !messages.Messages().isEmpty(); }, 20000));
        QVERIFY2(MessageTexts(messages)[0].contains(u"caractères nuls"_s),
                 qPrintable(MessageTexts(messages)[0]));
        QVERIFY(WaitReady(*browser));
        // The remote file is untouched, so nothing was sent.
        QCOMPARE(FileBytes(remote), sheet);
        // No editor window was ever made under the browser.
        QVERIFY(!browser->findChild<EditFrm*>());
    }

    // When the file cannot go back, the editor stays open with the text typed.
    void failedSendBackKeepsTheEditorOpen() {
        // A permission set under which sending the file back fails.
        auto site = StartSite({u"--perm"_s, u"elr"_s});
        QVERIFY(WriteFileBytes(site->Root() + u"/docs/page.html"_s, "texte\n"));
        MessageBoxHook messages;
        auto browser = OpenBrowser(*site, u"/docs"_s);
        QVERIFY(WaitReady(*browser));
        SelectFiles(*browser, {u"page.html"_s});
        bool stayedOpen = false;
        bool transferClosed = false;
        QString textAfter;
        // The upload window's handler is registered inside the editor's handler, before Bouton0
        // opens that window.
        WhenModal<EditFrm>(
            [&](EditFrm* editor) {
                auto* text = editor->findChild<QPlainTextEdit*>(u"EditTxt"_s);
                QVERIFY(QTest::qWaitForWindowActive(editor));
                QTest::keyClicks(text, u"modifie "_s);
                // The transfer window fails, tells it, and is closed by the user.
                WhenModal<UpLoadFrm>([&messages, &transferClosed](UpLoadFrm* transfer) {
                    // The transfer window is closed only after its error message has been
                    // recorded.
                    QVERIFY(QTest::qWaitFor([&] { return !messages.Messages().isEmpty(); }, 10000));
                    transfer->close();
                    transferClosed = true;
                });
                editor->findChild<QPushButton*>(u"Bouton0"_s)->click();
                QVERIFY(QTest::qWaitFor([&] { return transferClosed; }, 10000));
                // A short wait lets the editor handle the end of the transfer before its state is
                // read.
                QTest::qWait(50);
                stayedOpen = editor->isVisible();
                textAfter = text->toPlainText();
                // Leaving with the text changed asks first; "Non" throws the edits away.
                messages.SetNextAnswer(MsgResult::kNo);
                // Bouton1 leaves the editor. Because the text was changed, it asks first, and the
                // queued "Non" answers.
                editor->findChild<QPushButton*>(u"Bouton1"_s)->click();
            },
            20000);
        KeyToBrowser(*browser, Qt::Key_F8);
        // The text is read inside the handler. A non-empty value means the handler has run to that
        // point.
        QVERIFY(QTest::qWaitFor([&] { return !textAfter.isEmpty(); }, 20000));
        QVERIFY(stayedOpen);
        // The typing went in at the cursor's start, before the original text.
        QCOMPARE(textAfter, u"modifie texte\n"_s);
        QVERIFY(
            MessageTexts(messages).value(0).startsWith(u"Erreur pendant l'envoi du fichier !"_s));
        QCOMPARE(MessageTexts(messages).value(1), u"Enregistrer les modifications ?"_s);
        // The failed send leaves the server's file as it was.
        QCOMPARE(FileBytes(site->Root() + u"/docs/page.html"_s), "texte\n");
    }

    // A download over an existing local file that fails or is stopped leaves that file whole
    // and nothing beside it.
    void downloadOverAnExistingFile_data() {
        QTest::addColumn<bool>("stop");
        QTest::newRow("fails") << false;
        QTest::newRow("stopped") << true;
    }
    void downloadOverAnExistingFile() {
        QFETCH(bool, stop);
        auto site = StartSite();
        QFile big(site->Root() + u"/docs/gros.bin"_s);
        QVERIFY(QDir().mkpath(site->Root() + u"/docs"_s));
        // The size is 4 << 30, that is 4294967296 bytes, so the download lasts long enough to be
        // stopped half-way.
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(qint64(4) << 30));
        big.close();
        QTemporaryDir local;
        const QString existing = local.filePath(u"gros.bin"_s);
        QVERIFY(WriteFileBytes(existing, "mon fichier"));
        MessageBoxHook messages;
        // The stop row downloads the large file. The failure row asks for a file that is not on
        // the server.
        TelechargeFrm window(*site->internet, stop ? u"/docs/gros.bin"_s : u"/docs/absent.bin"_s);
        window.show();
        // What it proposes is in a folder that exists.
        QVERIFY(QFileInfo(QFileInfo(window.Destination()).path()).isDir());
        // An existing local file is given as the destination, so the window asks before replacing
        // it.
        window.SetDestination(existing);
        QTest::mouseClick(window.findChild<QPushButton*>(u"Bouton0"_s), Qt::LeftButton);
        QCOMPARE(MessageTexts(messages).value(0),
                 u"Le fichier '"_s + existing + u"' existe déjà, voulez-vous le remplacer ?"_s);
        if (stop) {
            // "Mo" appears in the progress label once data is flowing. Only then is the transfer
            // stopped.
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return window.findChild<QLabel*>(u"ProgressLbl0"_s)->text().contains(u"Mo"_s);
                },
                10000));
            QElapsedTimer clock;
            clock.start();
            // Escape stops the transfer, and the window must close within one second.
            QTest::keyClick(&window, Qt::Key_Escape);
            QVERIFY(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
            QVERIFY2(clock.elapsed() < 1000, qPrintable(u"%1 ms"_s.arg(clock.elapsed())));
            // A stop adds no message after the replacement question.
            QCOMPARE(messages.Messages().size(), 1);
        } else {
            // A failure adds a second message. The window then turns Bouton0 into a close button
            // and hides Bouton1.
            QVERIFY(QTest::qWaitFor([&] { return messages.Messages().size() == 2; }, 10000));
            QVERIFY(MessageTexts(messages)[1].startsWith(
                u"Erreur pendant le téléchargement du fichier !"_s));
            QCOMPARE(window.findChild<QPushButton*>(u"Bouton0"_s)->text(), u"&Fermer  "_s);
            QCOMPARE(window.findChild<QLabel*>(u"ProgressLbl0"_s)->text(), u"Échec du transfert"_s);
            QVERIFY(!window.findChild<QPushButton*>(u"Bouton1"_s)->isVisible());
        }
        // The existing file keeps its bytes, and hidden files are listed too: no partial download
        // is left beside it.
        QCOMPARE(FileBytes(existing), "mon fichier");
        QCOMPARE(QDir(local.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"gros.bin"_s});
    }

    // A folder given as destination takes the file under its own name; the download is
    // journalled and its folder remembered; a refused download says it was refused and leaves
    // the remembered folder as it was.
    void downloadIntoAFolder() {
        auto site = StartSite();
        QVERIFY(WriteFileBytes(site->Root() + u"/docs/rapport.pdf"_s, "%PDF"));
        QTemporaryDir local;
        MessageBoxHook messages;
        {
            // Kept in a block, so the window is destroyed before the journal and settings are
            // read.
            TelechargeFrm window(*site->internet, u"/docs/rapport.pdf"_s);
            // The callback receives the local path of the finished download and records it in the
            // journal.
            window.SetRecord([](const QString& path) {
                LogAction(u"moi"_s, u"/docs"_s, u"Télécharger un fichier"_s, u"rapport.pdf"_s,
                          path);
            });
            window.show();
            // A folder as destination means the file is stored under its remote name, rapport.pdf.
            window.SetDestination(local.path());
            QTest::mouseClick(window.findChild<QPushButton*>(u"Bouton0"_s), Qt::LeftButton);
            QVERIFY(QTest::qWaitFor(
                [&] { return FileBytes(local.filePath(u"rapport.pdf"_s)) == "%PDF"; }, 10000));
            // The button's text changes to "&Fermer  " once the transfer is done.
            QTRY_COMPARE(window.findChild<QPushButton*>(u"Bouton0"_s)->text(), u"&Fermer  "_s);
            window.accept();
        }
        QCOMPARE(LoggedObjects(u"Télécharger un fichier"_s), QStringList{u"rapport.pdf"_s});
        // The folder of the successful download is remembered in DossierDL.
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"DossierDL"_s), local.path());

        auto refusing = StartSite({u"--perm"_s, u"elwadfmwMT"_s}); // listing, but no reading
        QVERIFY(WriteFileBytes(refusing->Root() + u"/docs/secret.pdf"_s, "%PDF"));
        QTemporaryDir elsewhere;
        TelechargeFrm window(*refusing->internet, u"/docs/secret.pdf"_s);
        window.show();
        window.SetDestination(elsewhere.filePath(u"secret.pdf"_s));
        QTest::mouseClick(window.findChild<QPushButton*>(u"Bouton0"_s), Qt::LeftButton);
        // Waits for the message saying the download was refused.
        QVERIFY(QTest::qWaitFor([&] { return !messages.Messages().isEmpty(); }, 10000));
        QVERIFY2(MessageTexts(messages).last().contains(u"refusé"_s),
                 qPrintable(MessageTexts(messages).last()));
        window.close();
        // The refused download leaves DossierDL on the first folder.
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"DossierDL"_s), local.path());
    }

    // The index page over an existing index.html: the question names the file it replaces and
    // says when a filter is on; hidden files and server scripts are listed only when asked; the
    // replaced page is kept on this computer, told, and both steps are journalled.
    void indexPageOverAnExistingOne() {
        auto site = StartSite();
        QVERIFY(WriteFileBytes(site->Root() + u"/docs/index.html"_s, "ancienne page"));
        // The name holds markup characters, which must come out escaped in the page.
        QVERIFY(WriteFileBytes(site->Root() + u"/docs/<script>.txt"_s, "x"));
        QVERIFY(WriteFileBytes(site->Root() + u"/docs/Index_Logo.JPG"_s, "x"));
        // A hidden file and a server script. They enter the page only when the person asks for
        // them.
        QVERIFY(WriteFileBytes(site->Root() + u"/docs/.htaccess"_s, "x"));
        QVERIFY(WriteFileBytes(site->Root() + u"/docs/config.php"_s, "x"));
        MessageBoxHook messages;
        auto browser = OpenBrowser(*site, u"/docs"_s);
        QVERIFY(WaitReady(*browser));

        // With a filter on, the question says so; cancelled, nothing happens.
        QTest::mouseClick(browser->findChild<QRadioButton*>(u"SelOpt4"_s), Qt::LeftButton);
        QVERIFY(WaitReady(*browser));
        messages.SetNextAnswer(MsgResult::kCancel);
        // Press with 14 publishes the index page. Here it is cancelled, and the old page must
        // stay.
        Press(*browser, 14);
        QVERIFY(MessageTexts(messages).value(0).contains(u"Le filtre « Textes » est actif"_s));
        QCOMPARE(FileBytes(site->Root() + u"/docs/index.html"_s), "ancienne page");
        // SelOpt0 turns the filter off again before the real publication.
        QTest::mouseClick(browser->findChild<QRadioButton*>(u"SelOpt0"_s), Qt::LeftButton);
        QVERIFY(WaitReady(*browser));
        messages.Clear();

        messages.SetNextAnswer(MsgResult::kNo); // the hidden files and scripts stay out
        messages.SetNextAnswer(MsgResult::kOk); // replace the page
        Press(*browser, 14);
        QVERIFY(QTest::qWaitFor(
            [&] { return FileBytes(site->Root() + u"/docs/index.html"_s) != "ancienne page"; },
            20000));
        // Three messages are expected: the question about hidden files and scripts, the
        // replacement question, and the notice of the kept copy.
        QVERIFY(QTest::qWaitFor([&] { return MessageTexts(messages).size() == 3; }, 10000));
        QVERIFY(WaitReady(*browser));
        const QString page = QString::fromUtf8(FileBytes(site->Root() + u"/docs/index.html"_s));
        // The name "<script>.txt" appears as escaped text, not as markup.
        QVERIFY(page.contains(u">&lt;script&gt;.txt</a>"_s));
        QVERIFY(page.contains(u"<img src='Index_Logo.JPG'"_s));
        // The hidden file and the script are left out, since the first question was answered No.
        QVERIFY(!page.contains(u"htaccess"_s) && !page.contains(u"config.php"_s));
        QCOMPARE(page.count(u"<tr style="_s), 1);
        const QStringList told = MessageTexts(messages);
        QVERIFY2(told[0].contains(u".htaccess, config.php"_s), qPrintable(told[0]));
        QVERIFY2(told[1].contains(u"Elle remplacera le fichier « /docs/index.html »"_s),
                 qPrintable(told[1]));
        // The replaced page is kept in the data folder under "Pages remplacées". Exactly one copy
        // holds the old bytes, and the third message names it.
        const QStringList copies =
            QDir(DataFolder() + u"/Pages remplacées"_s).entryList(QDir::Files);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(FileBytes(DataFolder() + u"/Pages remplacées/"_s + copies[0]), "ancienne page");
        QVERIFY2(told[2].contains(copies[0]), qPrintable(told[2]));
        // The publication and the replacement are journalled as two separate actions.
        QCOMPARE(LoggedObjects(u"Publier une page d'index"_s), QStringList{u"index.html"_s});
        QCOMPARE(LoggedObjects(u"Remplacer un fichier"_s), QStringList{u"index.html"_s});
    }

    // A server gone while the browser is open is told, not shown as an empty folder.
    void unreachableServerIsTold() {
        auto site = StartSite();
        QVERIFY(WriteFileBytes(site->Root() + u"/docs/a.txt"_s, "x"));
        MessageBoxHook messages;
        auto browser = OpenBrowser(*site, u"/docs"_s);
        QVERIFY(WaitReady(*browser));
        // The server is stopped after the browser is ready, so the next listing cannot reach it.
        site->server.Stop();
        // Clicking /Site asks for a new listing, which must end in a message rather than an empty
        // folder.
        ClickFolder(*browser, u"/Site"_s);
        QVERIFY(QTest::qWaitFor([&] { return !messages.Messages().isEmpty(); }, 10000));
        QVERIFY(
            MessageTexts(messages)[0].startsWith(u"Les fichiers du dossier n'ont pu être lus"_s));
    }

    void defineSubdomain() {
        auto site = StartSite();
        QVERIFY(QDir().mkpath(site->Root() + u"/blog/css"_s));
        MessageBoxHook messages;
        ConnectionProfile told;
        BrowserContext context;
        // The callback keeps the profile the browser reports after defining the subdomain.
        context.profileChanged = [&told](const ConnectionProfile& profile) {
            told = profile;
        };
        auto browser = OpenBrowser(*site, u"/blog"_s, context);
        QVERIFY(WaitReady(*browser));
        // The subdomain's own address is asked for right after: copied addresses use it.
        WhenModal<QInputDialog>([](QInputDialog* ask) {
            auto* box = ask->findChild<QLineEdit*>();
            box->selectAll();
            QTest::keyClicks(box, u"http://blog.exemple.fr/"_s);
            QTest::keyClick(box, Qt::Key_Return);
        });
        // Press with 13 defines the listed folder, /blog, as a subdomain.
        Press(*browser, 13);
        QVERIFY(WaitReady(*browser));
        QCOMPARE(MessageTexts(messages),
                 QStringList{u"Voulez-vous définir le dossier 'blog' comme sous-domaine ?"_s});
        QCOMPARE(told.subdomain, u"blog"_s);
        QCOMPARE(told.publicAddress, u"http://blog.exemple.fr"_s);
        QCOMPARE(ReadSetting(StandardProfileName(), u"Publique"_s), u"http://blog.exemple.fr"_s);
        // The account label of the changed profile starts with the subdomain in brackets.
        QVERIFY(AccountLabel(told).startsWith(u"[blog] "_s));
        QCOMPARE(ReadSetting(StandardProfileName(), u"SDomain"_s), u"blog"_s);
        // The browser's base becomes /blog, and its tree is rebuilt under that base with css as
        // the only child.
        QCOMPARE(browser->Base().BasePath(), u"/blog"_s);
        QCOMPARE(Shape(Tree(*browser)), u"/blog\n  css\n"_s);
        messages.Clear();
        ClickFolder(*browser, u"/blog"_s);
        // A second press on /blog says the folder is already a domain and changes nothing.
        Press(*browser, 13);
        QCOMPARE(MessageTexts(messages), QStringList{u"Ce dossier est déjà un domaine !"_s});
    }

    // Sizes of several Go show whole in their column.
    void hugeSizesShowWhole() {
        auto site = StartSite();
        QVERIFY(QDir().mkpath(site->Root() + u"/big"_s));
        QFile big(site->Root() + u"/big/disque.iso"_s);
        // The size is 10 << 30, that is 10737418240 bytes, shown in Ko. The text is therefore
        // longer than 10 characters.
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(qint64(10) << 30));
        big.close();
        auto browser = OpenBrowser(*site, u"/big"_s);
        QVERIFY(WaitReady(*browser));
        QTreeView* files = Files(*browser);
        const QString size = Column(files, 1).value(0);
        QVERIFY(size.endsWith(u" Ko"_s) && size.size() > 10);
        // The column must be wider than the text's advance in the view's font, so the size is not
        // cut.
        QVERIFY2(files->header()->sectionSize(1) > files->fontMetrics().horizontalAdvance(size),
                 qPrintable(size));
    }

    void statisticsOfTheListedFolder() {
        auto site = StartSite();
        // The files under /docs hold 1000 + 24 = 1024 bytes, shown as "1,00 Ko". /other.txt lies
        // outside the listed folder.
        QVERIFY(WriteFileBytes(site->Root() + u"/docs/a.txt"_s, QByteArray(1000, 'x')));
        QVERIFY(WriteFileBytes(site->Root() + u"/docs/sub/b.txt"_s, QByteArray(24, 'x')));
        QVERIFY(WriteFileBytes(site->Root() + u"/other.txt"_s, "x"));
        auto browser = OpenBrowser(*site, u"/docs"_s);
        QVERIFY(WaitReady(*browser));
        QStringList counts;
        QString status;
        WhenModal<StatSite>(
            [&](StatSite* window) {
                // The labels are read only once the analysis has finished.
                QVERIFY(QTest::qWaitFor([&] { return !window->IsRunning(); }, 10000));
                for (int i = 0; i < 3; ++i)
                    counts << window->findChild<QLabel*>(u"LblDat%1"_s.arg(i))->text();
                status = window->findChild<QLabel*>(u"StatText"_s)->text();
                QCOMPARE(window->findChild<QGroupBox*>(u"Cadre"_s)->title(), u"Dossier: /docs"_s);
                QTest::keyClick(window, Qt::Key_Escape);
            },
            10000);
        Press(*browser, 5); // opens the window and returns: the browser does not wait in it
        // Waits for the handler to fill the status, which shows the window was opened and read.
        QTRY_VERIFY_WITH_TIMEOUT(!status.isEmpty(), 15000);
        QCOMPARE(counts, QStringList({u"1"_s, u"2"_s, u"1,00 Ko"_s}));
        QCOMPARE(status, u"Analyse terminée"_s);
    }
};

// The browser and its windows are widgets, so a full application object is made.
QTEST_MAIN(TestBrowserFiles)
#include "tst_browserfiles.moc"
