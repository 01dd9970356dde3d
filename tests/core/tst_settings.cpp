// The settings file on real files: its rules, files written by the Windows version, damaged
// files, and writes that replace the file whole.
#include "FileBytes.h"
#include "settings/Settings.h"
#include "settings/WindowPlacement.h"

#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

namespace {} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private:
    // A fresh temporary folder for each test; replacing the pointer destroys the previous folder
    // together with the settings file left in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString Path() const { return m_dir->filePath(u"Kestrane.ini"_s); }

private slots:
    // Qt Test calls init before every test function, so each one starts on a settings path whose
    // file does not exist yet.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        SetSettingsPath(Path());
    }

    // A file that does not exist reads as empty rather than failing, and the first write creates
    // it; the read back shows that section and key names match whatever their letter case.
    void missingFileReadsEmptyAndFirstWriteCreatesIt() {
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"Serveur"_s), QString());
        QCOMPARE(ReadSectionNames(), QStringList());
        WriteSetting(u"Profil standard"_s, u"Serveur"_s, u"ftp.example.fr"_s);
        QCOMPARE(ReadSetting(u"profil STANDARD"_s, u"SERVEUR"_s), u"ftp.example.fr"_s);
    }

    void writeRules() {
        WriteSetting(u"A"_s, u"Serveur"_s, u"one"_s);
        WriteSetting(u"a"_s, u"serveur"_s, u"two"_s); // same key, other letter case
        QCOMPARE(ReadSetting(u"A"_s, u"Serveur"_s), u"two"_s);

        WriteSetting(u"A"_s, u"Serveur"_s, QString()); // empty value removes the key
        QCOMPARE(ReadSetting(u"A"_s, u"Serveur"_s), QString());
        // Removing the key removes its whole line from the file, not just its value.
        QVERIFY(!FileBytes(Path()).contains("Serveur"));

        WriteSetting(u"A"_s, u"Login"_s, u"x"_s);
        WriteSetting(u"B"_s, u"Login"_s, u"y"_s);
        WriteSetting(u"A"_s, QString(), QString()); // empty key removes the section
        QCOMPARE(ReadSectionNames(), QStringList{u"B"_s});
        QCOMPARE(ReadSetting(u"B"_s, u"Login"_s), u"y"_s);

        // The bytes before and after are compared, so an empty section name must leave the file
        // exactly as it was.
        const QByteArray before = FileBytes(Path());
        WriteSetting(QString(), u"Login"_s, u"z"_s); // empty section changes nothing
        QCOMPARE(FileBytes(Path()), before);
    }

    // WriteQuotedSetting wraps the value in double quotes in the file, so an empty value is still
    // written as a key, and blanks at either end survive the read.
    void quotedValues() {
        WriteQuotedSetting(u"P"_s, u"Description"_s, QString());
        QVERIFY(FileBytes(Path()).contains("Description=\"\""));
        QCOMPARE(ReadSetting(u"P"_s, u"Description"_s), QString());

        WriteQuotedSetting(u"P"_s, u"Description"_s, u"  blancs  "_s);
        QCOMPARE(ReadSetting(u"P"_s, u"Description"_s), u"  blancs  "_s);
    }

    // New sections go at the end in the order first written, while a new key joins the end of its
    // own section: k2 lands after k1 but before [Alpha], which was created in between.
    void orderOfSectionsAndKeysIsKept() {
        WriteSetting(u"Zeta"_s, u"k1"_s, u"1"_s);
        WriteSetting(u"Alpha"_s, u"k1"_s, u"1"_s);
        WriteSetting(u"Zeta"_s, u"k2"_s, u"2"_s);
        WriteSetting(u"Prm_Kestrane"_s, u"Left"_s, u"3"_s);
        QCOMPARE(ReadSectionNames(), (QStringList{u"Zeta"_s, u"Alpha"_s, u"Prm_Kestrane"_s}));
        const QByteArray text = FileBytes(Path());
        QVERIFY(text.indexOf("k1=1") < text.indexOf("k2=2"));
        QVERIFY(text.indexOf("k2=2") < text.indexOf("[Alpha]"));
    }

    // A 5000-character value and 300 more sections, 301 with P, must come back whole, the last one
    // still named with its accented letter.
    void longValuesAndManySectionsAreNotCut() {
        const QString value(5000, u'x');
        WriteSetting(u"P"_s, u"Long"_s, value);
        QCOMPARE(ReadSetting(u"P"_s, u"Long"_s), value);
        for (int i = 0; i < 300; ++i)
            WriteSetting(u"Profil numéro %1"_s.arg(i), u"Serveur"_s, u"s"_s);
        const QStringList names = ReadSectionNames();
        QCOMPARE(names.size(), 301);
        QCOMPARE(names.last(), u"Profil numéro 299"_s);
    }

    // The value holds a CR LF pair; the key written after it must still read back and no extra
    // section may appear, so the break cannot reach the file as a line of its own.
    void valueWithLineBreakStaysOneLine() {
        WriteSetting(u"P"_s, u"Note"_s, u"a\r\nb"_s);
        WriteSetting(u"P"_s, u"After"_s, u"1"_s);
        QCOMPARE(ReadSetting(u"P"_s, u"After"_s), u"1"_s);
        QCOMPARE(ReadSectionNames(), QStringList{u"P"_s});
    }

    void windowsFileReadsAndKeepsItsLines() {
        // Written by the Windows version: Windows-1252, CRLF, a comment to keep.
        QVERIFY(WriteFileBytes(
            Path(), "; note\r\n[Profil standard]\r\nProfil=Cl\xE9 \x80\r\n"
                    "Description=\"Site de l'\xE9t\xE9\"\r\n\r\n[Mon \xE9t\xE9]\r\nLogin=moi\r\n"));
        // Bytes that are not valid UTF-8 read as Windows-1252, and the double quotes around a
        // value are dropped on read.
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"Profil"_s), u"Clé €"_s);
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"Description"_s), u"Site de l'été"_s);
        QCOMPARE(ReadSectionNames(), (QStringList{u"Profil standard"_s, u"Mon été"_s}));

        // Writing to one section keeps the leading comment and the CRLF line ends, stores the new
        // text as UTF-8, and the other section still reads the same value.
        WriteSetting(u"Mon été"_s, u"Serveur"_s, u"ftp.été.fr"_s);
        const QByteArray text = FileBytes(Path());
        QVERIFY(text.startsWith("; note\r\n"));
        QVERIFY(text.contains(
            "[Mon \xC3\xA9t\xC3\xA9]\r\nLogin=moi\r\nServeur=ftp.\xC3\xA9t\xC3\xA9.fr\r\n"));
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"Profil"_s), u"Clé €"_s);
    }

    // Each row writes raw bytes, reads one key and the section list, then writes that key. Passing
    // 18 keeps the NULs, and a NUL inside a value is read as part of it. A Windows-1252 line among
    // UTF-8 lines still reads right on both sides. A section line missing its bracket still opens
    // B. For a repeated section or key, compared without letter case, the first wins. Lines before
    // any section, with an empty key or with no equals sign give nothing.
    void damagedFilesRead_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("sections");
        QTest::newRow("binary bytes")
            << QByteArray("\x00\x01\xFF\xFE\n[S]\nk=v\x00w\n\x1B\x02\n", 18) << u"S"_s << u"k"_s
            << u"v\u0000w"_s << QStringList{u"S"_s};
        // One line edited with a Windows-1252 editor: the other lines keep their UTF-8.
        QTest::newRow("one line not UTF-8")
            << QByteArray("\xEF\xBB\xBF[D\xC3\xA9mo]\nk=\xE9t\xE9\n") << u"Démo"_s << u"k"_s
            << u"été"_s << QStringList{u"Démo"_s};
        // 1 << 20 is 1048576 letters on one line; the key after it must still be found.
        QTest::newRow("line of 1 MB")
            << (QByteArray("[S]\nbig=") + QByteArray(1 << 20, 'a') + "\nk=v\n") << u"S"_s << u"k"_s
            << u"v"_s << QStringList{u"S"_s};
        QTest::newRow("missing bracket") << QByteArray("[A]\nk=1\n[B\nk=2\n") << u"B"_s << u"k"_s
                                         << u"2"_s << QStringList{u"A"_s, u"B"_s};
        QTest::newRow("duplicate sections")
            << QByteArray("[S]\nk=first\n[s]\nk=second\nother=x\n") << u"S"_s << u"k"_s
            << u"first"_s << QStringList{u"S"_s};
        QTest::newRow("duplicate keys") << QByteArray("[S]\nk=first\nK=second\n") << u"S"_s
                                        << u"k"_s << u"first"_s << QStringList{u"S"_s};
        QTest::newRow("keys before any section")
            << QByteArray("k=orphan\n=novalue\n[S]\n=x\nk\n") << u"S"_s << u"k"_s << QString()
            << QStringList{u"S"_s};
    }
    void damagedFilesRead() {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QFETCH(QStringList, sections);
        QVERIFY(WriteFileBytes(Path(), content));
        QCOMPARE(ReadSetting(section, key), expected);
        QCOMPARE(ReadSectionNames(), sections);
        WriteSetting(section, key, u"new"_s); // writing to a damaged file works too
        QCOMPARE(ReadSetting(section, key), u"new"_s);
    }

    void writeReplacesTheFileWhole() {
        // The old bytes expected below show that a file started from nothing is written with LF
        // line ends.
        WriteSetting(u"S"_s, u"k"_s, u"v"_s);
        QFile old(Path());
        QVERIFY(old.open(QIODevice::ReadOnly));
        WriteSetting(u"S"_s, u"k2"_s, u"v2"_s);
        // A new file took the old one's place: the old file, still open, was not rewritten in
        // place, and no temporary file is left behind.
        QCOMPARE(old.readAll(), QByteArray("[S]\nk=v\n"));
        QCOMPARE(ReadSetting(u"S"_s, u"k2"_s), u"v2"_s);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{u"Kestrane.ini"_s});
    }

    void refusedWriteLeavesTheFileAsItWas() {
        // Permissions do not bind the superuser, so the write would succeed and the test would
        // prove nothing.
        if (geteuid() == 0)
            QSKIP("root writes into read-only folders");
        WriteSetting(u"S"_s, u"k"_s, u"v"_s);
        // With the folder readable but not writable the file cannot be replaced, so the write
        // fails and the old value must remain on disk.
        QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner);
        WriteSetting(u"S"_s, u"k"_s, u"changed"_s);
        // Write permission is given back before checking, so the temporary folder can be removed
        // afterwards.
        QFile::setPermissions(m_dir->path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(ReadSetting(u"S"_s, u"k"_s), u"v"_s);
    }

    // A settings file that exists but cannot be read is never overwritten: the program runs on
    // what it holds in memory and says why at start-up.
    void unreadableFileIsNeverWritten_data() {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("a folder in its place") << true << QByteArray();
        // The 15-byte row stops halfway through a UTF-16 code unit; the 12-byte big-endian row has
        // a high surrogate D800 followed by a line feed instead of its low half.
        QTest::newRow("UTF-16 mark, odd bytes")
            << false << QByteArray("\xFF\xFE[\0P\0]\0\n\0k\0=\0v", 15);
        QTest::newRow("UTF-16 mark, lone surrogate")
            << false << QByteArray("\xFE\xFF\0[\0P\0]\xD8\x00\0\n", 12);
    }
    void unreadableFileIsNeverWritten() {
        QFETCH(bool, folder);
        QFETCH(QByteArray, content);
        if (folder)
            QVERIFY(QDir().mkdir(Path()));
        else
            QVERIFY(WriteFileBytes(Path(), content));
        // The handler is installed only once the file is in place, and it must stay silent through
        // both writes.
        QStringList told;
        SetSaveFailureHandler([&](const QString& message) { told.append(message); });

        // The problem is found when the file is read, and its message names the file's path.
        QVERIFY(SettingsReadProblem().contains(Path()));
        WriteSetting(u"Profil standard"_s, u"CryptagePW"_s, u"-1"_s);
        WriteQuotedSetting(u"Profil standard"_s, u"Password"_s, u"x"_s);
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"CryptagePW"_s), u"-1"_s); // in memory
        QVERIFY(told.isEmpty()); // told once, at start-up, not at every change
        if (folder)
            QVERIFY(QFileInfo(Path()).isDir());
        else
            QCOMPARE(FileBytes(Path()), content);
        // Hidden files are listed too, so a dot-named temporary file would show.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
                 folder ? QStringList() : QStringList{u"Kestrane.ini"_s}); // no temporary file
        // Clearing the handler keeps it from calling a lambda that refers to told after this
        // function has returned.
        SetSaveFailureHandler({});
    }

    // Each character goes in as one UTF-16 code unit, low byte first for little-endian and high
    // byte first for big-endian, after the matching byte order mark; every character here lies
    // below U+FFFF, so no surrogate pairs are needed.
    void utf16FilesRead_data() {
        QTest::addColumn<QByteArray>("content");
        const QString text = u"[Profil standard]\r\nProfil=Été €\r\n"_s;
        QByteArray little("\xFF\xFE");
        QByteArray big("\xFE\xFF");
        for (const QChar c : text) {
            little += char(c.unicode() & 0xFF);
            little += char(c.unicode() >> 8);
            big += char(c.unicode() >> 8);
            big += char(c.unicode() & 0xFF);
        }
        QTest::newRow("little-endian") << little;
        QTest::newRow("big-endian") << big;
    }
    void utf16FilesRead() {
        QFETCH(QByteArray, content);
        QVERIFY(WriteFileBytes(Path(), content));
        // A UTF-16 file with its mark is not a read problem; the write turns it into UTF-8 without
        // a mark, keeps CRLF and adds the new key at the end of its section.
        QCOMPARE(SettingsReadProblem(), QString());
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"Profil"_s), u"Été €"_s);
        WriteSetting(u"Profil standard"_s, u"AutoFtp"_s, u"-1"_s); // written back as UTF-8
        QCOMPARE(FileBytes(Path()),
                 QByteArray("[Profil standard]\r\nProfil=\xC3\x89t\xC3\xA9 \xE2\x82\xAC\r\n"
                            "AutoFtp=-1\r\n"));
    }

    void failedWriteIsToldOnceAndKeptInMemory() {
        // A path under /proc whose folder does not exist makes every write fail.
        SetSettingsPath(u"/proc/kestrane-absent/Kestrane.ini"_s);
        QStringList told;
        SetSaveFailureHandler([&](const QString& message) { told.append(message); });
        WriteSetting(u"S"_s, u"a"_s, u"1"_s);
        WriteSetting(u"S"_s, u"b"_s, u"2"_s);
        // Two failing writes in a row are told only once, and the last value still reads back from
        // memory.
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].startsWith(u"Le changement de réglage n'a pas pu être enregistré."_s) &&
                     told[0].contains(u"/proc/kestrane-absent/Kestrane.ini"_s),
                 qPrintable(told[0]));
        QCOMPARE(ReadSetting(u"S"_s, u"b"_s), u"2"_s);
        SetSettingsPath(Path()); // a write that works, then a new failure is told again
        WriteSetting(u"S"_s, u"a"_s, u"1"_s);
        SetSettingsPath(u"/proc/kestrane-absent/Kestrane.ini"_s);
        WriteSetting(u"S"_s, u"a"_s, u"1"_s);
        QCOMPARE(told.size(), 2);
        // Cleared for the same reason as above: the lambda refers to told, which ends with this
        // function.
        SetSaveFailureHandler({});
    }

    // Values read back exactly as written, even those that look quoted or have blanks around.
    void valuesReadBackAsWritten_data() {
        QTest::addColumn<QString>("value");
        // Values starting or ending with a quote or a blank must be stored so that reading does
        // not strip them, while a plain value is written bare.
        QTest::newRow("quoted name") << u"\"o\""_s;
        QTest::newRow("one quote") << u"\"o"_s;
        QTest::newRow("blanks around") << u"  x  "_s;
        QTest::newRow("plain") << u"Mon site"_s;
    }
    void valuesReadBackAsWritten() {
        QFETCH(QString, value);
        WriteSetting(u"Profil standard"_s, u"Profil"_s, value);
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"Profil"_s), value);
        if (value == u"Mon site"_s) // what needs no quotes is stored as it is
            QVERIFY(FileBytes(Path()).contains("Profil=Mon site\n"));
    }

    // The file is parsed once per change, yet a change made by another program is seen at the
    // next read.
    void changesFromOutsideAreSeen() {
        // The second content has the same length as the first and is written within the same
        // second, so a read that compared only size and second-resolution time would miss it;
        // deleting the file empties the read.
        WriteSetting(u"S"_s, u"k"_s, u"one"_s);
        QCOMPARE(ReadSetting(u"S"_s, u"k"_s), u"one"_s);
        QVERIFY(WriteFileBytes(Path(), "[S]\nk=two\n")); // same size, same second
        QCOMPARE(ReadSetting(u"S"_s, u"k"_s), u"two"_s);
        QFile::remove(Path());
        QCOMPARE(ReadSetting(u"S"_s, u"k"_s), QString());
    }

    // A leading number is taken after blanks and an optional plus sign, stopping at the first
    // other character, so 3.9 gives 3 and 42abc gives 42; text or a missing key gives 0, and 400
    // nines clamp to the largest qint64. A boolean is true for any nonzero number, and true is
    // written as -1.
    void booleansAndNumbers_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<qint64>("number");
        QTest::newRow("true") << u"-1"_s << qint64(-1);
        QTest::newRow("false") << u"0"_s << qint64(0);
        QTest::newRow("missing") << QString() << qint64(0);
        QTest::newRow("text") << u"oui"_s << qint64(0);
        QTest::newRow("leading number") << u" 42abc"_s << qint64(42);
        QTest::newRow("plus sign") << u"+7"_s << qint64(7);
        QTest::newRow("decimal") << u"3.9"_s << qint64(3);
        QTest::newRow("large") << u"5368709120"_s << qint64(5368709120);
        QTest::newRow("absurd") << QString(400, u'9') << std::numeric_limits<qint64>::max();
    }
    void booleansAndNumbers() {
        QFETCH(QString, stored);
        QFETCH(qint64, number);
        WriteSetting(u"S"_s, u"k"_s, stored);
        QCOMPARE(ReadIntSetting(u"S"_s, u"k"_s), number);
        QCOMPARE(ReadBoolSetting(u"S"_s, u"k"_s), number != 0);
        WriteBoolSetting(u"S"_s, u"b"_s, true);
        QCOMPARE(ReadSetting(u"S"_s, u"b"_s), u"-1"_s);
    }

    // Only the exact Prm_ prefix marks a placement section; prm_ and PRM_ do not.
    void placementSectionsAreCaseExact() {
        QVERIFY(IsPlacementSection(u"Prm_SiteFtp"_s));
        QVERIFY(!IsPlacementSection(u"prm_Maison"_s));
        QVERIFY(!IsPlacementSection(u"PRM_x"_s));
    }

    // TrimAtNul cuts at the first NUL, so one at the start leaves nothing. FileExists is true here
    // only for the written file, false for a folder, a missing path or an empty one.
    void trimAtNulAndFileExists() {
        QCOMPARE(TrimAtNul(u"abc\u0000def"_s), u"abc"_s);
        QCOMPARE(TrimAtNul(u"abc"_s), u"abc"_s);
        QCOMPARE(TrimAtNul(u"\u0000abc"_s), QString());
        WriteSetting(u"S"_s, u"k"_s, u"v"_s);
        QVERIFY(FileExists(Path()));
        QVERIFY(!FileExists(m_dir->path()));
        QVERIFY(!FileExists(m_dir->filePath(u"absent"_s)));
        QVERIFY(!FileExists(QString()));
    }

    // A state alone reads back with empty bounds, and writing Maximized keeps the bounds of the
    // last Normal write instead of the rectangle passed with it.
    void windowPlacementRules() {
        WriteSetting(u"Prm_SiteFtp"_s, u"WindowState"_s, u"1"_s);
        QCOMPARE(ReadWindowPlacement(u"Prm_SiteFtp"_s).state, WindowState::Normal);
        QVERIFY(ReadWindowPlacement(u"Prm_SiteFtp"_s).boundsTwips.isEmpty());

        WriteWindowPlacement(u"Prm_SiteFtp"_s, {WindowState::Normal, QRect(150, 300, 6000, 4500)});
        WriteWindowPlacement(u"Prm_SiteFtp"_s, {WindowState::Maximized, QRect(0, 0, 99, 99)});
        const WindowPlacement site = ReadWindowPlacement(u"Prm_SiteFtp"_s);
        QCOMPARE(site.state, WindowState::Maximized);
        QCOMPARE(site.boundsTwips, QRect(150, 300, 6000, 4500)); // the last normal bounds

        // For Prm_Kestrane the placement is not stored under a Width key: writing it leaves Width
        // empty, and after Width is set to 9000 by hand the read bounds keep their corner but have
        // width 0.
        WriteWindowPlacement(u"Prm_Kestrane"_s, {WindowState::Normal, QRect(30, 45, 6255, 9555)});
        QCOMPARE(ReadSetting(u"Prm_Kestrane"_s, u"Width"_s), QString());
        QCOMPARE(ReadSetting(u"Prm_Kestrane"_s, u"Left"_s), u"30"_s);
        WriteSetting(u"Prm_Kestrane"_s, u"Width"_s, u"9000"_s);
        QCOMPARE(ReadWindowPlacement(u"Prm_Kestrane"_s).boundsTwips.topLeft(), QPoint(30, 45));
        QCOMPARE(ReadWindowPlacement(u"Prm_Kestrane"_s).boundsTwips.width(), 0);
    }

    // A window is placed by its inner rectangle and stored by its outer bounds: restoring and
    // saving again gives the stored numbers back, whatever the frame.
    void outerAndInnerBounds_data() {
        QTest::addColumn<QMargins>("frame");
        QTest::newRow("no frame") << QMargins();
        QTest::newRow("thin frame, title bar") << QMargins(1, 20, 1, 5);
        QTest::newRow("thick frame") << QMargins(8, 31, 8, 8);
        QTest::newRow("uneven") << QMargins(0, 24, 3, 1);
    }
    // With a frame of 8, 31, 8, 8 the inner rectangle starts at 366, 131 and is 713 - 16 = 697
    // wide; adding the frame back must give the outer rectangle exactly.
    void outerAndInnerBounds() {
        QFETCH(QMargins, frame);
        const QRect outer(358, 100, 713, 328);
        const QRect inner = InnerFromOuter(outer, frame);
        QCOMPARE(inner.topLeft(), outer.topLeft() + QPoint(frame.left(), frame.top()));
        QCOMPARE(inner.width(), outer.width() - frame.left() - frame.right());
        QCOMPARE(OuterFromInner(inner, frame), outer);
    }

    // The window is moved, keeping its size, to lie inside 0, 0, 1000, 700: at x 30000 and 417
    // wide it goes to 1000 - 417 = 583, at y 650 and 100 tall to 600. When it is taller than the
    // area its bottom edge is lined up, giving y 700 - 900 = -200.
    void keepInWorkArea_data() {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QRect>("expected");
        const QRect area(0, 0, 1000, 700);
        QTest::newRow("inside") << QRect(10, 10, 100, 100) << QRect(10, 10, 100, 100);
        QTest::newRow("far right") << QRect(30000, 10, 417, 637) << QRect(583, 10, 417, 637);
        QTest::newRow("above and left") << QRect(-50, -20, 100, 100) << QRect(0, 0, 100, 100);
        QTest::newRow("below") << QRect(10, 650, 100, 100) << QRect(10, 600, 100, 100);
        QTest::newRow("taller than the area")
            << QRect(10, 0, 100, 900) << QRect(10, -200, 100, 900);
    }
    void keepInWorkArea() {
        QFETCH(QRect, window);
        QFETCH(QRect, expected);
        QCOMPARE(KeepInWorkArea(window, QRect(0, 0, 1000, 700)), expected);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
