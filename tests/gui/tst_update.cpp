// The update check from the main window against a local HTTP server (same version, another
// version, server down, no server set), and the update, history and about windows.
#include "FileBytes.h"
#include "ModalHelpers.h"
#include "TestDataFolder.h"
#include "TestHttpServer.h"
#include "UrlCatcher.h"
#include "send/EnvoiFrm.h"
#include "ui/MessageBox.h"
#include "update/HistoFrm.h"
#include "update/MajFrm.h"
#include "update/UpdateCheck.h"
#include "update/frmAbout.h"

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>
#include <curl/curl.h>

using namespace kestrane;
using namespace Qt::StringLiterals;

namespace {

// Every setting this file reads or writes lives in this section of the settings.
const QString kSection = u"Profil standard"_s;

// Keeps only the first line of each recorded message, so that comparisons ignore whatever detail
// follows the first newline.
QStringList MessageTexts(const MessageBoxHook& hook) {
    QStringList texts;
    for (const RecordedMessage& message : hook.Messages())
        texts.append(message.text.section(u'\n', 0, 0));
    return texts;
}

} // namespace

class TestUpdate : public QObject {
    Q_OBJECT
private:
    // Holds the current test's fresh data folder. Assigning a new one in init() destroys the
    // previous QTemporaryDir, which removes its folder.
    std::unique_ptr<QTemporaryDir> m_data;

    // A forced check from the help menu, waited for.
    static void ForcedCheck(EnvoiFrm& window) {
        window.findChild<QAction*>(u"MenuA5"_s)->trigger();
        QVERIFY(QTest::qWaitFor([&] { return !window.CheckingForUpdate(); }, 20000));
    }

private slots:
    // Paired with curl_global_cleanup() in cleanupTestCase(), so libcurl is set up once for the
    // whole run.
    void initTestCase() { curl_global_init(CURL_GLOBAL_ALL); }
    void cleanupTestCase() { curl_global_cleanup(); }
    // init() runs before every data row too, so each row of checks() starts with no stored
    // version, date or update server.
    void init() { m_data = UseFreshDataFolder(); }

    // published is the version written in the server's announcement; picture says whether the main
    // window's update indicator should end up visible.
    void checks_data() {
        QTest::addColumn<QString>("published"); // empty: the server is down
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QString>("message");
        QTest::newRow("our own version")
            << OwnVersionText() << false << u"Pas de mise à jour disponible."_s;
        // A new version found by a forced check is told, and its window offered.
        QTest::newRow("another version")
            << u"9.9.9"_s << true << u"La version 9.9.9 est disponible."_s;
        QTest::newRow("server down")
            << QString() << false << u"Impossible de joindre le serveur de mise à jour."_s;
    }
    void checks() {
        QFETCH(QString, published);
        QFETCH(bool, picture);
        QFETCH(QString, message);
        TestHttpServer server;
        QString error;
        QVERIFY2(server.Start(&error), qPrintable(error));
        // The announcement is one field per CRLF-ended line: name, version, date, time, download
        // address, size. With "9.9.9" these give the tooltip "Version Disponible : 9.9.9 du
        // 06/12/2026", the size "1,2 Mo" and the address the picture opens.
        QVERIFY(
            WriteFileBytes(server.RootPath() + u"/UpDate/Kestrane.log"_s,
                           "Kestrane\r\n" + published.toUtf8() +
                               "\r\n06/12/2026\r\n15:53\r\nhttp://exemple.fr/k.tgz\r\n1,2 Mo\r\n"));
        QVERIFY(WriteFileBytes(server.RootPath() + u"/UpDate/Kestrane_Update.rtf"_s,
                               "{\\rtf1 nouveau}"));
        QVERIFY(WriteFileBytes(UpdateHistoryPath(), "ancien"));
        // The base gets a trailing slash; the files above sit under "UpDate/" below it.
        WriteSetting(kSection, u"UpdateServerBase"_s, server.BaseUrl() + u"/"_s);
        // The files are written before the stop, so the base address points at a port where
        // nothing answers any more.
        if (published.isEmpty())
            server.Stop();

        if (picture) {
            // Checked today already: only the forced check finds the new version.
            StoreUpdateInfo({OwnVersionText(), {}, {}, {}, {}}, QDate::currentDate());
        }
        MessageBoxHook messages;
        EnvoiFrm window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Never checked before: the start-up check runs by itself, and says nothing.
        QVERIFY(QTest::qWaitFor([&] { return !window.CheckingForUpdate(); }, 20000));
        QVERIFY(messages.Messages().isEmpty());
        messages.SetNextAnswer(MsgResult::kNo); // the update window is opened below, by its picture
        ForcedCheck(window);
        QCOMPARE(MessageTexts(messages), QStringList{message});
        auto* indicator = window.findChild<QLabel*>(u"MajImg"_s);
        QCOMPARE(indicator->isVisible(), picture);
        // A failed check stores nothing. Otherwise the published version is kept, and today's date
        // is kept in dd/MM/yyyy form. This overwrites what StoreUpdateInfo put there in the
        // picture row.
        if (published.isEmpty()) {
            QCOMPARE(ReadSetting(kSection, u"LastMajVer"_s), QString());
            QCOMPARE(ReadSetting(kSection, u"GetMajDate"_s), QString());
        } else {
            QCOMPARE(ReadSetting(kSection, u"LastMajVer"_s), published);
            QCOMPARE(ReadSetting(kSection, u"GetMajDate"_s),
                     QDate::currentDate().toString(u"dd/MM/yyyy"_s));
        }
        QCOMPARE(FileBytes(UpdateHistoryPath()), picture ? "{\\rtf1 nouveau}" : "ancien");
        if (picture) {
            QCOMPARE(indicator->toolTip(), u"Version Disponible : 9.9.9 du 06/12/2026"_s);
            // The picture opens the update window with what was announced.
            UrlCatcher catcher;
            // Routes every http address that QDesktopServices would open to the catcher's Open
            // slot. It is undone just after the click, so later tests reach the real handler
            // again.
            QDesktopServices::setUrlHandler(u"http"_s, &catcher, "Open");
            // The checks on the update window are registered before the click that opens it.
            WhenModal<MajFrm>([](MajFrm* update) {
                QCOMPARE(update->findChild<QLineEdit*>(u"Txt0"_s)->text(), u"9.9.9"_s);
                QCOMPARE(update->findChild<QLineEdit*>(u"Txt2"_s)->text(), u"1,2 Mo"_s);
                QCOMPARE(update->findChild<QTextEdit*>(u"RichBox"_s)->toPlainText(), u"nouveau"_s);
                update->findChild<QPushButton*>(u"Bouton0"_s)->click();
            });
            QTest::mouseClick(indicator, Qt::LeftButton);
            QDesktopServices::unsetUrlHandler(u"http"_s);
            // value(0) yields an empty address when nothing was caught, so a missing open fails
            // the comparison instead of indexing an empty list.
            QCOMPARE(catcher.urls.value(0).toString(), u"http://exemple.fr/k.tgz"_s);
        }
    }

    // Without an update server the start-up check is skipped silently; asked for, it says why.
    void noServerSet() {
        MessageBoxHook messages;
        EnvoiFrm window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Gives a start-up check a moment to begin. With no UpdateServerBase in the fresh folder,
        // none should.
        QTest::qWait(100);
        QVERIFY(!window.CheckingForUpdate());
        QVERIFY(messages.Messages().isEmpty());
        ForcedCheck(window);
        QCOMPARE(messages.Messages().size(), 1);
        // The one message names the missing setting.
        QVERIFY(messages.Messages()[0].text.contains(u"UpdateServerBase"_s));
    }

    void historyAndAboutWindows() {
        MessageBoxHook messages;
        {
            HistoFrm empty;
            QCOMPARE(empty.findChild<QTextEdit*>(u"RichBox"_s)->toPlainText(), QString());
        }
        // In RTF, \b turns bold on and \b0 turns it off; \par starts a new paragraph; \'e9 is the
        // byte for é. This gives two blocks, "Version 2.4.2" in bold and "Corrigé" in normal
        // weight.
        QVERIFY(WriteFileBytes(
            UpdateHistoryPath(),
            "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\b Version 2.4.2\\b0\\par Corrig\\'e9}"));
        HistoFrm history;
        auto* box = history.findChild<QTextEdit*>(u"RichBox"_s);
        QCOMPARE(box->toPlainText(), u"Version 2.4.2\nCorrigé"_s);
        // The first line is bold, the second is not.
        QCOMPARE(box->document()->firstBlock().begin().fragment().charFormat().fontWeight(),
                 int(QFont::Bold));
        QCOMPARE(box->document()->lastBlock().begin().fragment().charFormat().fontWeight(),
                 int(QFont::Normal));
        QVERIFY(messages.Messages().isEmpty());

        // An announced address that is not a web address never reaches the desktop.
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(u"file"_s, &catcher, "Open");
        // The fourth field is the download address; a plain path, not an http or https address.
        MajFrm update({u"9.9.9"_s, {}, {}, u"/usr/bin/xterm"_s, {}});
        update.findChild<QPushButton*>(u"Bouton0"_s)->click();
        QDesktopServices::unsetUrlHandler(u"file"_s);
        QVERIFY(catcher.urls.isEmpty());
        QCOMPARE(
            MessageTexts(messages),
            QStringList{u"L'adresse de téléchargement annoncée n'est pas une adresse web :"_s});
        messages.Clear();

        // The minor number is shown on two digits: 2, 4, 2 gives "2.04" and "Révision 2".
        QCOMPARE(frmAbout::VersionText(2, 4, 2), u"Version 2.04, Révision 2"_s);
        frmAbout about;
        QCOMPARE(about.windowTitle(), u"À propos de Kestrane"_s);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // Esc closes the about window, checked by its visibility on the next line.
        QTest::keyClick(&about, Qt::Key_Escape);
        QVERIFY(!about.isVisible());
    }
};

QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
