// The activity log file and how the journal shows its entries.
#include "TestDataFolder.h"
#include "journal/ActivityLog.h"
#include "journal/JournalRows.h"

#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

namespace {

// Reads the log's raw bytes; when the file is absent the open fails and readAll returns an empty
// array, so the line counts see no lines.
QByteArray LogBytes() {
    QFile file(LogPath());
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Overwrites the log with exact bytes, so tests can feed encodings and damaged lines that
// LogAction would never write.
void WriteLogBytes(const QByteArray& bytes) {
    QFile file(LogPath());
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

} // namespace

class TestActivityLog : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_data;

private slots:
    void init() { m_data = UseFreshDataFolder(); }

    // 201 actions go in and 200 come back: the oldest, "dossier 1", is dropped, so the list runs
    // from "dossier 201" down to "dossier 2", and the file holds one CRLF per kept entry.
    void entriesNewestFirstAndAtMost200() {
        QVERIFY(ReadLog().isEmpty()); // no file yet
        for (int i = 1; i <= 201; ++i)
            LogAction(u"moi@ftp.example.fr"_s, u"/www"_s, u"Ajouter un dossier"_s,
                      u"dossier %1"_s.arg(i), QString());
        const QList<LogEntry> entries = ReadLog();
        QCOMPARE(entries.size(), 200);
        QCOMPARE(entries.first().object, u"dossier 201"_s);
        QCOMPARE(entries.last().object, u"dossier 2"_s);
        QCOMPARE(LogBytes().count("\r\n"), 200);
        // Timestamps must have the form dd/mm/yyyy-hh:mm:ss.
        QVERIFY(QRegularExpression(u"^\\d\\d/\\d\\d/\\d{4}-\\d\\d:\\d\\d:\\d\\d$"_s)
                    .match(entries.first().timestamp)
                    .hasMatch());
        QCOMPARE(entries.first().account, u"moi@ftp.example.fr"_s);
    }

    // A batch's entries reach the file together, in the order they were added, newest on top,
    // and the log still keeps only the newest 200.
    void batchWrittenInOrderAndCapped() {
        // 199 old entries plus the batch's 4 make 203; after the cap the three oldest are gone,
        // which leaves "old 4" last.
        for (int i = 1; i <= 199; ++i)
            LogAction(u"a"_s, u"/"_s, u"Ajouter un dossier"_s, u"old %1"_s.arg(i), QString());
        {
            LogBatch batch(u"moi@h"_s, u"/www"_s, 60000);
            for (int i = 1; i <= 3; ++i)
                batch.Add(u"Fin de l'envoi du fichier"_s, u"new %1"_s.arg(i), QString());
            // Added entries stay in the batch until Flush, so the file still starts with the last
            // single action.
            QCOMPARE(ReadLog().first().object, u"old 199"_s); // still held
            batch.Flush();
            QCOMPARE(ReadLog().first().object, u"new 3"_s);
            // Added after the flush, this entry lands above the three already written.
            batch.Add(u"Fin de l'envoi du fichier"_s, u"new 4"_s, QString());
        } // the rest is written when the batch ends
        const QList<LogEntry> entries = ReadLog();
        QCOMPARE(entries.size(), 200);
        QStringList top;
        for (qsizetype i = 0; i < 5; ++i)
            top.append(entries[i].object);
        QCOMPARE(top, (QStringList{u"new 4"_s, u"new 3"_s, u"new 2"_s, u"new 1"_s, u"old 199"_s}));
        QCOMPARE(entries.last().object, u"old 4"_s);
        // The first entry carries the folder given when the batch was built, not the folder of the
        // earlier single actions.
        QCOMPARE(entries.first().folder, u"/www"_s);
        QCOMPARE(LogBytes().count("\r\n"), 200);
    }

    void timestampFormat() {
        // The date is written day first, with day, month, hour, minute and second zero-padded: 2
        // January at 3:04:05 gives "02/01/2026-03:04:05".
        QCOMPARE(LogTimestamp(QDateTime(QDate(2026, 12, 6), QTime(15, 47, 45))),
                 u"06/12/2026-15:47:45"_s);
        QCOMPARE(LogTimestamp(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))),
                 u"02/01/2026-03:04:05"_s);
    }

    void damagedAndWindowsLogs() {
        // Written by the Windows version: Windows-1252, "¶" as byte 0xB6, a short line, blank
        // lines.
        WriteLogBytes("06/12/2026-15:47:45\xB6moi@ftp.fr\xB6/www\xB6"
                      "D\xE9"
                      "but de l'envoi du fichier"
                      "\xB6"
                      "C:\\Mes documents\\\xE9t\xE9.doc\xB6"
                      "1,50 Mo\r\n"
                      "\r\n   \r\n"
                      "06/12/2026-15:47:40\xB6trop\xB6"
                      "court\r\n"
                      "05/12/2026-10:00:00\xB6moi@ftp.fr\xB6/www\xB6"
                      "Fin de l'envoi du fichier\xB6\xB6\r\n");
        // The empty line, the spaces-only line and the three-field line are skipped, which leaves
        // two entries; the last one still counts even though its object and size fields are empty.
        const QList<LogEntry> entries = ReadLog();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].action, u"Début de l'envoi du fichier"_s);
        QCOMPARE(entries[0].object, u"C:\\Mes documents\\été.doc"_s);
        QCOMPARE(entries[1].action, u"Fin de l'envoi du fichier"_s);

        // The folder holds the separator and the object holds a line break; each comes back as a
        // single space, so the entry stays on one line with its six fields.
        LogAction(u"a"_s, u"b¶c"_s, u"Effacer un fichier"_s, u"x\ny"_s, QString());
        const QList<LogEntry> after = ReadLog();
        // Adding an entry rewrites the whole file, with the two entries read from the damaged file
        // kept below the new one.
        QCOMPARE(after.size(), 3);
        QCOMPARE(after[0].folder, u"b c"_s); // a field never holds the separator
        QCOMPARE(after[0].object, u"x y"_s);
        QCOMPARE(after[1].object, u"C:\\Mes documents\\été.doc"_s); // rewritten as UTF-8
        // The rewrite leaves out the blank lines that the damaged file held.
        QVERIFY(!LogBytes().contains("\r\n\r\n"));
    }

    // A log that cannot be written is not replaced; its new entries wait in memory (and show),
    // the failure is told once, and the entries reach the file at the next write that can.
    void unwritableLogKeepsItsEntriesAndTellsOnce() {
        QStringList told;
        // Captures each failure message so the test can count how many were reported.
        SetLogFailureHandler([&told](const QString& message) { told.append(message); });
        // A folder at the log's path makes every write there fail, while ReadLog can still be
        // called.
        QVERIFY(QDir().mkdir(LogPath()));
        LogAction(u"a"_s, u"b"_s, u"premier"_s, u"d"_s, u"e"_s);
        LogAction(u"a"_s, u"b"_s, u"second"_s, u"d"_s, u"e"_s);
        QVERIFY(QFileInfo(LogPath()).isDir());
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].startsWith(u"Le journal d'activité n'a pas pu être enregistré"_s),
                 qPrintable(told[0]));
        // The entries that could not be written still show, newest first, and the folder was not
        // replaced by a file.
        QCOMPARE(ReadLog().size(), 2);
        QCOMPARE(ReadLog().first().action, u"second"_s);

        QVERIFY(QDir().rmdir(LogPath()));
        // With the path free again, this write puts the held entries into the file along with the
        // new one, newest on top, and reports nothing.
        LogAction(u"a"_s, u"b"_s, u"troisième"_s, u"d"_s, u"e"_s);
        // The handler captures told by reference; clearing it before told goes out of scope keeps
        // later log failures from calling into a destroyed list.
        SetLogFailureHandler({});
        QCOMPARE(told.size(), 1);
        const QString written = QString::fromUtf8(LogBytes());
        QVERIFY(written.indexOf(u"troisième"_s) < written.indexOf(u"second"_s));
        QVERIFY(written.indexOf(u"second"_s) < written.indexOf(u"premier"_s));
        QCOMPARE(ReadLog().size(), 3);
    }

    void purge() {
        // Purging deletes the file rather than emptying it, and reading afterwards behaves as if
        // no file had ever existed.
        LogAction(u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s);
        PurgeLog();
        QVERIFY(!QFile::exists(LogPath()));
        QVERIFY(ReadLog().isEmpty());
    }

    // Each row gives an action and an object, plus the expected picture index and the file, size
    // and local folder columns; every entry's size is "12 octets".
    void journalRows_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("object");
        QTest::addColumn<int>("image");
        QTest::addColumn<QString>("fileColumn");
        QTest::addColumn<QString>("sizeColumn");
        QTest::addColumn<QString>("localColumn");
        // Only upload starts split the object: the last path part, whether after a slash or a
        // backslash, goes to the file column and the rest to the local folder column, and the size
        // is shown; other actions show the object whole and a single space in the size and local
        // columns.
        QTest::newRow("upload start") << u"Début de l'envoi du fichier"_s << u"/home/moi/a b.txt"_s
                                      << 1 << u"a b.txt"_s << u"12 octets"_s << u"/home/moi"_s;
        QTest::newRow("upload start, Windows path")
            << u"Début de l'envoi du fichier"_s << u"C:\\Docs\\page.htm"_s << 1 << u"page.htm"_s
            << u"12 octets"_s << u"C:\\Docs"_s;
        QTest::newRow("end") << u"Fin de l'envoi du fichier"_s << QString() << 0 << QString()
                             << u" "_s << u" "_s;
        QTest::newRow("error") << u"Erreur pendant l'envoi du fichier"_s << QString() << 0
                               << QString() << u" "_s << u" "_s;
        QTest::newRow("cancel") << u"Annulation par l'utilisateur"_s << QString() << 2 << QString()
                                << u" "_s << u" "_s;
        QTest::newRow("rename folder")
            << u"Renommer un dossier"_s << u"a -> b"_s << 5 << u"a -> b"_s << u" "_s << u" "_s;
        QTest::newRow("rename file")
            << u"Renommer un fichier"_s << u"a -> b"_s << 5 << u"a -> b"_s << u" "_s << u" "_s;
        QTest::newRow("move file")
            << u"Déplacer un fichier"_s << u"/a -> /b"_s << 8 << u"/a -> /b"_s << u" "_s << u" "_s;
        // An action written in lower case gets picture 0.
        QTest::newRow("other case")
            << u"ajouter un dossier"_s << u"x"_s << 0 << u"x"_s << u" "_s << u" "_s;
    }
    void journalRows() {
        QFETCH(QString, action);
        QFETCH(QString, object);
        QFETCH(int, image);
        QFETCH(QString, fileColumn);
        QFETCH(QString, sizeColumn);
        QFETCH(QString, localColumn);
        // The date part of the timestamp becomes row.day, here 6 December 2026, and the action
        // always lands in column 3.
        const LogEntry entry{
            u"06/12/2026-15:47:45"_s, u"moi@h"_s, u"/www"_s, action, object, u"12 octets"_s};
        const JournalRow row = JournalRowOf(entry);
        QCOMPARE(row.image, image);
        QCOMPARE(row.columns.size(), 7);
        QCOMPARE(row.columns[0], u"06/12/2026-15:47:45"_s);
        QCOMPARE(row.columns[3], action);
        QCOMPARE(row.columns[4], fileColumn);
        QCOMPARE(row.columns[5], sizeColumn);
        QCOMPARE(row.columns[6], localColumn);
        QCOMPARE(row.day, QDate(2026, 12, 6));
    }
};

QTEST_GUILESS_MAIN(TestActivityLog)
#include "tst_activitylog.moc"
