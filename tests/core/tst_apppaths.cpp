// The program's caption and where it keeps its files.
#include "app/AppPaths.h"
#include "app/Version.h"
#include "journal/ActivityLog.h"
#include "settings/AtomicFile.h"
#include "settings/Settings.h"
#include "site/FileActions.h"

#include <QtTest>
#include <sys/stat.h>

namespace {

// The file's rights, as "0600".
QString Mode(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("missing");
    return QStringLiteral("0%1").arg(status.st_mode & 0777, 3, 8, QLatin1Char('0'));
}

} // namespace

using namespace kestrane;
using namespace Qt::StringLiterals;

class TestAppPaths : public QObject {
    Q_OBJECT
private slots:
    void caption_data() {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<QString>("expected");
        QTest::newRow("3.5") << 3 << 5 << u"Kestrane - Version 3.05"_s;
        QTest::newRow("3.12") << 3 << 12 << u"Kestrane - Version 3.12"_s;
        QTest::newRow("1.0") << 1 << 0 << u"Kestrane - Version 1.00"_s;
    }
    void caption() {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(QString, expected);
        QCOMPARE(NormalCaption(major, minor), expected);
    }

    void filesLiveInTheDataFolder() {
        QTemporaryDir dir;
        const QString home = dir.filePath(u"données kestrane"_s);
        qputenv("KESTRANE_HOME", home.toUtf8());
        InitAppPaths();
        QVERIFY(QFileInfo(home).isDir()); // created on first use
        QCOMPARE(SettingsPath(), QDir::toNativeSeparators(home + u"/Kestrane.ini"_s));
        QCOMPARE(LogPath(), QDir::toNativeSeparators(home + u"/Kestrane.log"_s));
        QCOMPARE(TempFolder(), QDir::toNativeSeparators(home + u"/Temp"_s));
        QCOMPARE(NormalCaption(), NormalCaption(kVersionMajor, kVersionMinor));
    }

    // The data folder holds the passwords: another user of the machine reads none of it, even
    // where the system's mask would have let them, and a folder an older version made wider is
    // tightened at start-up.
    void filesAreTheUsersAlone() {
        QTemporaryDir dir;
        const QString home = dir.filePath(u"données"_s);
        qputenv("KESTRANE_HOME", home.toUtf8());
        const mode_t mask = ::umask(022);
        InitAppPaths();
        WriteSetting(u"Profil standard"_s, u"Serveur"_s, u"ftp.exemple.fr"_s);
        LogAction(u"moi"_s, u"/www"_s, u"Ajouter un dossier"_s, u"a"_s, QString());
        const QString copy = WorkingCopyPath(u"/www/page.html"_s);
        QVERIFY(ReplaceFileWhole(copy, "<p>"));
        QCOMPARE(Mode(home), u"0700"_s);
        QCOMPARE(Mode(SettingsPath()), u"0600"_s);
        QCOMPARE(Mode(LogPath()), u"0600"_s);
        QCOMPARE(Mode(TempFolder()), u"0700"_s);
        QCOMPARE(Mode(copy), u"0600"_s);

        // A file the user keeps gets the usual rights.
        const QString kept = dir.filePath(u"gardé.pdf"_s);
        QVERIFY(ReplaceFileWhole(kept, "%PDF", nullptr, FileAccess::Ordinary));
        QCOMPARE(Mode(kept), u"0644"_s);

        ::chmod(QFile::encodeName(home).constData(), 0755);
        ::chmod(QFile::encodeName(SettingsPath()).constData(), 0644);
        ::chmod(QFile::encodeName(TempFolder()).constData(), 0775);
        ::chmod(QFile::encodeName(copy).constData(), 0664);
        const QString foreign = home + u"/notes.txt"_s; // not the program's: left alone
        QVERIFY(ReplaceFileWhole(foreign, "x", nullptr, FileAccess::Ordinary));
        InitAppPaths();
        ::umask(mask);
        QCOMPARE(Mode(home), u"0700"_s);
        QCOMPARE(Mode(SettingsPath()), u"0600"_s);
        QCOMPARE(Mode(TempFolder()), u"0700"_s);
        QCOMPARE(Mode(copy), u"0600"_s);
        QCOMPARE(Mode(foreign), u"0644"_s);
    }
};

QTEST_GUILESS_MAIN(TestAppPaths)
#include "tst_apppaths.moc"
