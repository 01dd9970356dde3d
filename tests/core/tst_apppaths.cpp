// The program's caption and where it keeps its files.
#include "app/AppPaths.h"
#include "app/Version.h"
#include "settings/Settings.h"

#include <QtTest>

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
};

QTEST_GUILESS_MAIN(TestAppPaths)
#include "tst_apppaths.moc"
