// Folder listings from several server styles, damaged lines included.
#include "remote/ListingParser.h"

#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(RemoteEntry::Kind)

class TestListParser : public QObject {
    Q_OBJECT
private slots:
    void listLines_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<RemoteEntry::Kind>("kind");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QDateTime>("modified");
        const auto file = RemoteEntry::Kind::File;
        const auto folder = RemoteEntry::Kind::Folder;
        const auto link = RemoteEntry::Kind::Link;
        // Listings without a year are read against 2026-12-12.
        QTest::newRow("pyftpdlib")
            << u"-rw-r--r--   1 root     root            6 Dec 12 17:26 up.txt"_s << true
            << u"up.txt"_s << file << qint64(6) << QDateTime(QDate(2026, 12, 12), QTime(17, 26));
        QTest::newRow("vsftpd numeric owners")
            << u"drwxr-xr-x    2 1001     1001         4096 Mar 03  2024 images"_s << true
            << u"images"_s << folder << qint64(4096) << QDateTime(QDate(2024, 3, 3), QTime(0, 0));
        QTest::newRow("no year, last year")
            << u"-rw-r--r--   1 u g 10 Dec 20 08:00 late.txt"_s << true << u"late.txt"_s << file
            << qint64(10) << QDateTime(QDate(2025, 12, 20), QTime(8, 0));
        QTest::newRow("name with blanks")
            << u"-rw-r--r--   1 u g 1234 Jan  5 10:00 mon  fichier final.html"_s << true
            << u"mon  fichier final.html"_s << file << qint64(1234)
            << QDateTime(QDate(2026, 1, 5), QTime(10, 0));
        QTest::newRow("accents") << u"-rw-r--r--   1 u g 3 Feb 1 2025 été à l'école.txt"_s << true
                                 << u"été à l'école.txt"_s << file << qint64(3)
                                 << QDateTime(QDate(2025, 2, 1), QTime(0, 0));
        QTest::newRow("over 4 GiB")
            << u"-rw-r--r--   1 u g 5368709120 Nov 30 23:59 big.iso"_s << true << u"big.iso"_s
            << file << qint64(5368709120) << QDateTime(QDate(2026, 11, 30), QTime(23, 59));
        QTest::newRow("symlink") << u"lrwxrwxrwx   1 u g 7 Dec 1 12:00 www -> public_html"_s << true
                                 << u"www"_s << link << qint64(7)
                                 << QDateTime(QDate(2026, 12, 1), QTime(12, 0));
        QTest::newRow("ACL mark and no group")
            << u"-rw-r--r--+  1 owner 99 Jul 14 2023 acl.txt"_s << true << u"acl.txt"_s << file
            << qint64(99) << QDateTime(QDate(2023, 7, 14), QTime(0, 0));
        QTest::newRow("SELinux dot")
            << u"drwxr-xr-x. 3 u g 4096 Jun 30 14:05 css"_s << true << u"css"_s << folder
            << qint64(4096) << QDateTime(QDate(2026, 6, 30), QTime(14, 5));
        QTest::newRow("ISO date") << u"-rw-r--r-- 1 u g 42 2024-12-12 17:26 iso.txt"_s << true
                                  << u"iso.txt"_s << file << qint64(42)
                                  << QDateTime(QDate(2024, 12, 12), QTime(17, 26));
        QTest::newRow("IIS folder")
            << u"12-12-24  05:26PM       <DIR>          Mes images"_s << true << u"Mes images"_s
            << folder << qint64(0) << QDateTime(QDate(2024, 12, 12), QTime(17, 26));
        QTest::newRow("IIS file, four-digit year")
            << u"01-31-2025  12:05AM             123456 index.htm"_s << true << u"index.htm"_s
            << file << qint64(123456) << QDateTime(QDate(2025, 1, 31), QTime(0, 5));
        QTest::newRow("DOS 24 h") << u"07-04-2026  17:00  900 a b.txt"_s << true << u"a b.txt"_s
                                  << file << qint64(900)
                                  << QDateTime(QDate(2026, 7, 4), QTime(17, 0));
        // Owners and groups named like months (logins such as may, jun, dec on shared hosts).
        QTest::newRow("owner may")
            << u"-rw-r--r-- 1 may 1000 1234 Jan 05 12:34 index.html"_s << true << u"index.html"_s
            << file << qint64(1234) << QDateTime(QDate(2026, 1, 5), QTime(12, 34));
        QTest::newRow("owner jun, numeric group")
            << u"-rw-r--r-- 1 jun 20 1234 Jan 05 12:34 index.html"_s << true << u"index.html"_s
            << file << qint64(1234) << QDateTime(QDate(2026, 1, 5), QTime(12, 34));
        QTest::newRow("group dec, small size")
            << u"-rw-r--r-- 1 user dec 5 Dec 12 2024 page.html"_s << true << u"page.html"_s << file
            << qint64(5) << QDateTime(QDate(2024, 12, 12), QTime(0, 0));
        QTest::newRow("owner and group mar, no link count")
            << u"drwxr-xr-x mar mar 4096 Mar 03 09:15 mars"_s << true << u"mars"_s << folder
            << qint64(4096) << QDateTime(QDate(2026, 3, 3), QTime(9, 15));
        QTest::newRow("device") << u"crw-rw-rw- 1 root root 1, 3 Dec 12 17:26 null"_s << false
                                << QString() << file << qint64(0) << QDateTime();
        QTest::newRow("total line")
            << u"total 48"_s << false << QString() << file << qint64(0) << QDateTime();
        QTest::newRow("cut short") << u"-rw-r--r--   1 u g 6 Dec"_s << false << QString() << file
                                   << qint64(0) << QDateTime();
        QTest::newRow("bad size") << u"-rw-r--r-- 1 u g big Dec 12 17:26 x"_s << false << QString()
                                  << file << qint64(0) << QDateTime();
        QTest::newRow("bad DOS date") << u"13-45-24  05:26PM  1 x"_s << false << QString() << file
                                      << qint64(0) << QDateTime();
        QTest::newRow("garbage") << u"\u0001\u0002 ???"_s << false << QString() << file << qint64(0)
                                 << QDateTime();
    }
    void listLines() {
        QFETCH(QString, line);
        QFETCH(bool, parsed);
        const std::optional<RemoteEntry> entry = ParseListLine(line, QDate(2026, 12, 12));
        QCOMPARE(entry.has_value(), parsed);
        if (!parsed)
            return;
        QFETCH(QString, name);
        QFETCH(RemoteEntry::Kind, kind);
        QFETCH(qint64, size);
        QFETCH(QDateTime, modified);
        QCOMPARE(entry->name, name);
        QCOMPARE(entry->kind, kind);
        QCOMPARE(entry->size, size);
        QCOMPARE(entry->modified, modified);
    }

    void mlsdLines() {
        const QByteArray text =
            "type=cdir;modify=20261212172600; /www\r\n"
            "type=pdir;modify=20261212172600; /\r\n"
            "no facts here\r\n" // after no entry: passed over
            "Type=dir;Modify=20261212172600;perm=el; images\r\n"
            "type=file;size=6;modify=20261212172600.123;unix.mode=0o644; a b.txt\r\n"
            "type=file;size=5368709120;modify=20240101000000; big.iso\r\n"
            "type=OS.unix=slink:/x;size=1; lien\r\n"
            "sizd=4096;type=dir; dossier\r\n"
            "type=file;size=-6;  deux blancs\r\n"
            "type=file;size=1; ../../etc/passwd\r\n"
            "type=file;size=1; ..\r\n";
        const RemoteEntries entries = ParseListing(text, true);
        QCOMPARE(entries.size(), 6);
        QCOMPARE(entries[0].name, u"images"_s);
        QVERIFY(entries[0].IsFolder());
        QCOMPARE(entries[1].name, u"a b.txt"_s);
        QCOMPARE(entries[1].size, qint64(6));
        QDateTime utc(QDate(2026, 12, 12), QTime(17, 26), QTimeZone::utc());
        QCOMPARE(entries[1].modified, utc.toLocalTime());
        QCOMPARE(entries[2].size, qint64(5368709120));
        QCOMPARE(entries[3].kind, RemoteEntry::Kind::Link);
        QCOMPARE(entries[4].name, u"dossier"_s);
        QCOMPARE(entries[5].name, u" deux blancs"_s);
        QCOMPARE(entries[5].size, qint64(0)); // a negative size from a server counts nothing
    }

    // The permission bits, which a replaced file keeps: from LIST's mode column (set-id and
    // sticky letters read as execute or not) and from MLSD's unix.mode fact.
    void permissionBits_data() {
        QTest::addColumn<bool>("mlsd");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("mode");
        QTest::newRow("list") << false << u"-rwxr-x---  1 u g 10 Dec 13 10:00 a"_s << 0750;
        QTest::newRow("list, set-id and sticky")
            << false << u"-rwsr-xr-T  1 u g 10 Dec 13 10:00 a"_s << 0754;
        QTest::newRow("list, no mode") << false << u"-?????????  1 u g 10 Dec 13 10:00 a"_s << -1;
        QTest::newRow("mlsd") << true << u"type=file;size=1;unix.mode=0640; a"_s << 0640;
        QTest::newRow("mlsd, Python's octal") << true << u"type=file;unix.mode=0o750; a"_s << 0750;
        QTest::newRow("mlsd, nonsense") << true << u"type=file;unix.mode=zz; a"_s << -1;
    }
    void permissionBits() {
        QFETCH(bool, mlsd);
        QFETCH(QString, line);
        QFETCH(int, mode);
        const std::optional<RemoteEntry> entry =
            mlsd ? ParseMlsdLine(line) : ParseListLine(line, QDate(2026, 12, 13));
        QVERIFY(entry);
        QCOMPARE(entry->mode, mode);
    }

    // A name holding a line break arrives as two lines: the start would pass for another file.
    // Both parts go; lines a listing holds in its own right leave the entry before them alone.
    void namesCutByALineBreak_data() {
        QTest::addColumn<bool>("mlsd");
        QTest::addColumn<QByteArray>("listing");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("list") << false
                              << QByteArray("total 8\r\n"
                                            "-rw-r--r-- 1 u g 6 Dec 13 13:27 new\r\n"
                                            "line.html\r\n"
                                            "-rw-r--r-- 1 u g 1 Dec 13 13:27 ok.txt\r\n"
                                            "crw-r--r-- 1 u g 1, 3 Dec 13 13:27 null\r\n"
                                            "-rw-r--r-- 1 u g 1 Dec 13 13:27 last\n")
                              << QStringList{u"ok.txt"_s, u"last"_s};
        QTest::newRow("mlsd") << true
                              << QByteArray("type=file;size=1; new\r\nline\r\n"
                                            "type=cdir; .\r\ntype=file;size=1; b\r\n")
                              << QStringList{u"b"_s};
    }
    void namesCutByALineBreak() {
        QFETCH(bool, mlsd);
        QFETCH(QByteArray, listing);
        QFETCH(QStringList, names);
        QStringList read;
        for (const RemoteEntry& entry : ParseListing(listing, mlsd, QDate(2026, 12, 13)))
            read.append(entry.name);
        QCOMPARE(read, names);
    }

    void unsafeNamesAreDropped() {
        const QByteArray text = "drwxr-xr-x 2 u g 4096 Dec 1 10:00 .\n"
                                "drwxr-xr-x 2 u g 4096 Dec 1 10:00 ..\n"
                                "-rw-r--r-- 1 u g 1 Dec 1 10:00 a\\b\n"
                                "-rw-r--r-- 1 u g 1 Dec 1 10:00 .htaccess\n"
                                "-rw-r--r-- 1 u g 1 Dec 1 10:00 odd\rDELE x\x1b\n";
        const RemoteEntries entries = ParseListing(text, false, QDate(2026, 12, 12));
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].name, u".htaccess"_s);
        // Shown as it is; the engine refuses to put it in a command.
        QCOMPARE(entries[1].name, u"odd\rDELE x\u001b"_s);
        QVERIFY(!IsSafeEntryName(u"a/b"_s));
        QVERIFY(IsSafeEntryName(u"..."_s));
    }

    // A listing read as it arrives gives the same entries however it is cut, skips over-long
    // lines whole and stops at its limits.
    void readerTakesAnyCuts() {
        QByteArray text;
        for (int i = 0; i < 50; ++i)
            text += "-rw-r--r-- 1 u g " + QByteArray::number(i) + " Dec 01 10:00 f" +
                    QByteArray::number(i) + ".txt\r\n";
        text += QByteArray(300, 'x') + "\r\n-rw-r--r-- 1 u g 9 Dec 01 10:00 last.txt";
        ListingReader::Limits limits;
        limits.maxLineBytes = 200;
        for (const int cut : {1, 2, 7, 64, 1000}) {
            ListingReader reader(false, QDate(2026, 12, 12), limits);
            for (qsizetype at = 0; at < text.size(); at += cut)
                QVERIFY(
                    reader.Feed(text.constData() + at, std::min<qsizetype>(cut, text.size() - at)));
            reader.Finish();
            const RemoteEntries entries = reader.TakeEntries();
            QCOMPARE(entries.size(), 51);
            QCOMPARE(entries[49].name, u"f49.txt"_s);
            QCOMPARE(entries[50].name, u"last.txt"_s);
        }
        limits.maxEntries = 10;
        ListingReader few(false, QDate(2026, 12, 12), limits);
        QVERIFY(!few.Feed(text.constData(), text.size()));
        QVERIFY(few.LimitPassed());
        limits = {};
        limits.maxBytes = 100;
        ListingReader small(false, QDate(2026, 12, 12), limits);
        QVERIFY(!small.Feed(text.constData(), text.size()));
    }

    void damagedListingNeverStopsTheRest() {
        QByteArray text;
        for (int i = 0; i < 256; ++i)
            text.append(static_cast<char>(i));
        // The damage comes first: a line after an entry could be the rest of its name.
        text += "\n" + QByteArray(100000, 'x') + "\n\xFF\xFE\n" +
                "-rw-r--r-- 1 u g 7 Dec 1 10:00 kept.txt\n";
        const RemoteEntries entries = ParseListing(text, false, QDate(2026, 12, 12));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].name, u"kept.txt"_s);
        QCOMPARE(ParseListing(text, true).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestListParser)
#include "tst_listparser.moc"
