// The update check against a local HTTP server: the description's six lines, the history
// fetched only for another version and replaced only when whole, a server down, a short or
// junk description; the values stored in order; the start-up schedule.
#include "FileBytes.h"
#include "TestDataFolder.h"
#include "TestHttpServer.h"
#include "update/UpdateCheck.h"

#include <QSignalSpy>
#include <QtTest>
#include <curl/curl.h>

using namespace kestrane;
using namespace Qt::StringLiterals;

namespace {

// Gives a well-formed description: six lines ending in CR LF, holding a name, the given version, a
// day, a time, an http address and a size. Only the version varies, so the rows of checks() can
// announce either the program's own version or another one.
QByteArray Description(const QString& version) {
    return "Kestrane\r\n" + version.toUtf8() +
           "\r\n06/12/2026\r\n15:53\r\nhttp://exemple.fr/kestrane.tar.gz\r\n1,2 Mo\r\n";
}

} // namespace

// Each test function gets its own data folder from init(). A history file or a setting written by
// one function therefore never reaches the next one.
class TestUpdateCheck : public QObject {
    Q_OBJECT
private:
    // Holds the data folder of the running test function. init() replaces it, which destroys the
    // previous QTemporaryDir.
    std::unique_ptr<QTemporaryDir> m_data;

    // Runs one check against `base` and waits for its end.
    static std::unique_ptr<UpdateCheckJob> Check(const QString& base) {
        // The spy is connected before Start(), so it is already listening when the job begins.
        auto job = std::make_unique<UpdateCheckJob>(base);
        QSignalSpy done(job.get(), &UpdateCheckJob::finished);
        job->Start();
        // A timeout only warns. The job is returned all the same, and the caller's checks on
        // Info() and Error() decide the outcome.
        if (!done.wait(20000))
            qWarning("the check did not end");
        return job;
    }

private slots:
    // libcurl needs its global setup before any handle is made, and it must be called only once.
    // It is matched by the cleanup after the last test.
    void initTestCase() { curl_global_init(CURL_GLOBAL_ALL); }
    void cleanupTestCase() { curl_global_cleanup(); }
    // Runs before every test function, so the history path and the settings file start out empty
    // each time.
    void init() { m_data = UseFreshDataFolder(); }

    // Each row pairs raw bytes with whether ParseUpdateDescription must accept them. Any accepted
    // row must also give version 2.4.2 and an http address.
    void description_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("read");
        QTest::newRow("six lines") << Description(u"2.4.2"_s) << true;
        // The six lines are found without a final line end and with LF alone as the separator.
        QTest::newRow("LF only, no final line end")
            << QByteArray("x\n2.4.2\nd\nt\nhttp://a\n1 Mo") << true;
        // One line short of six is enough to refuse the description.
        QTest::newRow("five lines") << QByteArray("x\r\n2.4.2\r\nd\r\nt\r\nhttp://a\r\n") << false;
        // All six lines are present, but the second is one byte over kMaxUpdateLine. That single
        // line refuses the whole description.
        QTest::newRow("an over-long line")
            << QByteArray("x\r\n" + QByteArray(kMaxUpdateLine + 1, 'v') +
                          "\r\nd\r\nt\r\na\r\ns\r\n")
            << false;
        // Six lines, two of them empty, so the line count alone does not reject it.
        QTest::newRow("a hotspot's plain-text page in its place")
            << QByteArray("Portail\r\nVeuillez vous identifier\r\npour continuer\r\n\r\n\r\n"
                          "merci\r\n")
            << false;
        // CR alone is also taken as a line end.
        QTest::newRow("CR line ends") << QByteArray("x\r2.4.2\rd\rt\rhttp://a\r1 Mo\r") << true;
        // Split on LF, this page makes exactly six lines, yet it must still be refused.
        QTest::newRow("a web page in its place")
            << QByteArray("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<title>Portail</title>\n"
                          "<p>Connectez-vous</p>\n</html>\n")
            << false;
        // The fifth line is a local path and not an http address, so the description is refused.
        QTest::newRow("a download address that is a local program")
            << QByteArray("x\n2.4.2\nd\nt\n/usr/bin/xterm\n1 Mo\n") << false;
        QTest::newRow("a file address")
            << QByteArray("x\n2.4.2\nd\nt\nfile:///etc/passwd\n1\n") << false;
        // The explicit length keeps the bytes after the NUL. Built from the bare pointer, the
        // array would stop at that NUL. The 18 bytes end at the final "s".
        QTest::newRow("binary junk")
            << QByteArray("x\r\n2\x00\x01\r\nd\r\nt\r\na\r\ns\r\n", 18) << false;
    }
    void description() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, read);
        // ParseUpdateDescription returns an empty optional for any refused input, so has_value()
        // alone tells the row's outcome.
        const std::optional<UpdateInfo> info = ParseUpdateDescription(bytes);
        QCOMPARE(info.has_value(), read);
        if (read) {
            QCOMPARE(info->version, u"2.4.2"_s);
            QVERIFY(info->address.startsWith(u"http://"_s));
        }
    }

    // The stored text, in the dd/MM/yyyy form the settings use, is set against one fixed day.
    // Whether a start-up check is due is read from the result.
    void schedule_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<bool>("due");
        const QDate today(2026, 12, 13);
        // A positive number gives a past day and a negative one a future day. For example, -1
        // gives the day after.
        const auto text = [&](int daysAgo) {
            return today.addDays(-daysAgo).toString(u"dd/MM/yyyy"_s);
        };
        QTest::newRow("never checked") << QString() << 0 << true;
        // The 31st of the second month does not exist. A stored text that parses to no date counts
        // as never checked.
        QTest::newRow("not a date") << u"31/02/2026"_s << 0 << true;
        QTest::newRow("today") << text(0) << 0 << false;
        // 13 days is still not due and 14 days is. The boundary lies between these two rows.
        QTest::newRow("13 days ago") << text(13) << 0 << false;
        QTest::newRow("14 days ago") << text(14) << 0 << true;
        QTest::newRow("a year ago") << text(365) << 0 << true;
        // One day ahead is tolerated, but a month ahead is taken as a wrong stored value and
        // triggers a check.
        QTest::newRow("tomorrow (time zones)") << text(-1) << 0 << false;
        QTest::newRow("next month (a wrong clock)") << text(-30) << 0 << true;
    }
    void schedule() {
        QFETCH(QString, stored);
        QFETCH(bool, due);
        QCOMPARE(StartupCheckDue(stored, QDate(2026, 12, 13)), due);
    }

    // Each key is searched for from where the previous one was found. A key missing from the file,
    // or one written before its predecessor, gives -1 or a smaller offset and fails the check.
    void storedInTheirOrder() {
        StoreUpdateInfo({u"2.4.2"_s, u"06/12/2026"_s, u"15:53"_s, u"http://a"_s, u"1 Mo"_s},
                        QDate(2026, 12, 13));
        const QByteArray file = SettingsFileBytes();
        qsizetype at = 0;
        for (const char* key :
             {"LastMajDate=06/12/2026", "LastMajTime=15:53", "LastMajVer=2.4.2",
              "LastMajFTP=http://a", "LastMajTaille=1 Mo", "GetMajDate=13/12/2026"}) {
            const qsizetype found = file.indexOf(key, at);
            QVERIFY2(found >= at, key);
            at = found;
        }
        QCOMPARE(StoredUpdateInfo().version, u"2.4.2"_s);
        // Without the history the date stays, so that the next start checks again.
        StoreUpdateInfo({u"2.4.3"_s, {}, {}, {}, {}}, QDate(2026, 12, 20), false);
        QCOMPARE(StoredUpdateInfo().version, u"2.4.3"_s);
        // The profile section and key are read back directly, so the check covers the file itself
        // and not only StoredUpdateInfo().
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"GetMajDate"_s), u"13/12/2026"_s);
    }

    // cut makes the server break off the history transfer. history is the local history file
    // expected once the check ends, and served is what the server holds.
    void checks_data() {
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<QByteArray>("history");
        QTest::addColumn<QByteArray>("served"); // the history on the server
        const QByteArray rtf("{\\rtf1 nouveau}");
        const QByteArray old("ancien");
        // For the program's own version the history is not fetched: the local "ancien" stays even
        // though the server has a newer one.
        QTest::newRow("our own version")
            << Description(OwnVersionText()) << false << true << old << rtf;
        QTest::newRow("another version") << Description(u"9.9.9"_s) << false << true << rtf << rtf;
        // A cut transfer never replaces the old history. A partial file would otherwise overwrite
        // it.
        QTest::newRow("history cut in the middle")
            << Description(u"9.9.9"_s) << true << true << old << rtf;
        // A page served in place of the history is not taken as the history.
        QTest::newRow("history that is a web page")
            << Description(u"9.9.9"_s) << false << true << old
            << QByteArray("<html><body>Portail</body></html>");
        QTest::newRow("short description")
            << QByteArray("x\r\n9.9.9\r\n") << false << false << old << rtf;
        // The explicit length of 11 keeps the three trailing NUL bytes.
        QTest::newRow("junk description")
            << QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11) << false << false << old << rtf;
    }
    void checks() {
        QFETCH(QByteArray, description);
        QFETCH(bool, cut);
        QFETCH(bool, announced);
        QFETCH(QByteArray, history);
        QFETCH(QByteArray, served);
        // The server is given the name of the file whose transfer it cuts, or an empty name when
        // nothing is cut.
        TestHttpServer server(cut ? u"Kestrane_Update.rtf"_s : QString());
        QString error;
        QVERIFY2(server.Start(&error), qPrintable(error));
        // The job looks for both files under UpDate on the server. The local history is seeded
        // with "ancien" so that any replacement can be seen.
        QVERIFY(WriteFileBytes(server.RootPath() + u"/UpDate/Kestrane.log"_s, description));
        QVERIFY(WriteFileBytes(server.RootPath() + u"/UpDate/Kestrane_Update.rtf"_s, served));
        QVERIFY(WriteFileBytes(UpdateHistoryPath(), "ancien"));
        auto job = Check(server.BaseUrl());
        QCOMPARE(job->Info().has_value(), announced);
        QCOMPARE(job->Error().isEmpty(), announced);
        QCOMPARE(FileBytes(UpdateHistoryPath()), history);
        // When nothing is announced, && stops before Info()->version, so the empty optional is
        // never dereferenced. For example, the cut row is announced with history "ancien" ≠
        // served, so HistoryMissing() follows IsUpdateAvailable("9.9.9").
        QCOMPARE(job->HistoryMissing(),
                 announced && IsUpdateAvailable(job->Info()->version) && history != served);
        // Hidden files are listed too. Only the history file may carry "Update" in its name: no
        // partial or temporary download is left beside it, even after a cut.
        QCOMPARE(QDir(DataFolder()).entryList(QDir::Files | QDir::Hidden).filter(u"Update"_s),
                 QStringList{u"Kestrane_Update.rtf"_s});
    }

    // The server is started and stopped again to obtain an address where nothing answers.
    void serverDown() {
        TestHttpServer server;
        QString error;
        QVERIFY2(server.Start(&error), qPrintable(error));
        const QString base = server.BaseUrl();
        server.Stop();
        // The seeded history must survive a check that could not reach the server.
        QVERIFY(WriteFileBytes(UpdateHistoryPath(), "ancien"));
        auto job = Check(base);
        QVERIFY(!job->Info());
        QVERIFY(!job->Error().isEmpty());
        QCOMPARE(FileBytes(UpdateHistoryPath()), "ancien");
        // Nothing but http and https is fetched.
        QVERIFY(!Check(u"file:///etc"_s)->Info());
    }
};

// No widget is made, so a non-GUI application is enough.
QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
