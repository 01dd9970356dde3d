// The send list's rows: duplicates, order, totals and estimate, vanished files.
#include "send/SendQueue.h"

#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

namespace {

QStringList Names(const SendQueue& queue) {
    QStringList names;
    for (int i = 0; i < queue.Count(); ++i)
        names.append(queue.At(i).name);
    return names;
}

} // namespace

class TestSendQueue : public QObject {
    Q_OBJECT
private slots:
    // Add refuses a path already in the queue, compares paths with letter case kept, and splits
    // each path into a folder and a name that FullPath joins again.
    void duplicatesAreExact() {
        SendQueue queue;
        QVERIFY(queue.Add(u"/home/moi/Photo.jpg"_s));
        QVERIFY(!queue.Add(u"/home/moi/Photo.jpg"_s));
        QVERIFY(queue.Add(u"/home/moi/photo.jpg"_s)); // another letter case is another file
        QCOMPARE(queue.Count(), 2);
        QCOMPARE(queue.At(0).name, u"Photo.jpg"_s);
        QCOMPARE(queue.At(0).folder, u"/home/moi"_s);
        QCOMPARE(queue.At(0).FullPath(), u"/home/moi/Photo.jpg"_s);
        queue.RemoveRows({0});
        QVERIFY(queue.Add(u"/home/moi/Photo.jpg"_s)); // removed, so it may come back
    }

    // Ten thousand distinct paths all enter; re-adding every seventh one (0, 7, 14 and so on, 1429
    // paths) must each be refused, and the count stays at exactly 10000.
    void manyFilesAtOnce() {
        SendQueue queue;
        for (int i = 0; i < 10000; ++i)
            queue.Add(u"/data/f%1.txt"_s.arg(i));
        for (int i = 0; i < 10000; i += 7)
            QVERIFY(!queue.Add(u"/data/f%1.txt"_s.arg(i)));
        QCOMPARE(queue.Count(), 10000);
    }

    // The row at index from is moved so that it ends at index to, the others closing up around it:
    // from 1 to 4 on a b c d e takes b out and puts it last, giving a c d e b.
    void move_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("order");
        QTest::newRow("third of five to the top") << 2 << 0 << u"c a b d e"_s;
        QTest::newRow("up one") << 2 << 1 << u"a c b d e"_s;
        QTest::newRow("down one") << 2 << 3 << u"a b d c e"_s;
        QTest::newRow("to the bottom") << 1 << 4 << u"a c d e b"_s;
        QTest::newRow("nowhere") << 0 << 0 << u"a b c d e"_s;
    }
    void move() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, order);
        SendQueue queue;
        for (const char* name : {"a", "b", "c", "d", "e"})
            queue.Add(u"/x/"_s + QLatin1String(name));
        // The icon is set on row 0 before the move and checked on row 0 after it, whichever file
        // the move put there.
        queue.SetIcon(0, SendIcon::Failed);
        queue.Move(from, to);
        QCOMPARE(Names(queue).join(u' '), order);
        QCOMPARE(queue.At(0).icon, SendIcon::Failed); // pictures stay with their places
    }

    // RemoveSent drops the rows marked sent and returns how many went; only a goes here, and b,
    // which was marked Failed, comes back with no icon and not sent.
    void sentRowsLeaveAndOthersAreReset() {
        SendQueue queue;
        for (const char* name : {"a", "b", "c"})
            queue.Add(u"/x/"_s + QLatin1String(name));
        queue.SetSent(0, true);
        queue.SetIcon(0, SendIcon::Sent);
        queue.SetIcon(1, SendIcon::Failed);
        QCOMPARE(queue.RemoveSent(), 1);
        QCOMPARE(Names(queue), (QStringList{u"b"_s, u"c"_s}));
        QCOMPARE(queue.At(0).icon, SendIcon::None);
        QVERIFY(!queue.At(0).sent);
    }

    // Both files get known sizes, then b.bin is deleted after being queued, so ReadAllSizes meets
    // a path that no longer exists; that row gets size 0 and the total counts only a.bin.
    void sizesAndVanishedFiles() {
        QTemporaryDir dir;
        const QString big = dir.filePath(u"a.bin"_s);
        const QString gone = dir.filePath(u"b.bin"_s);
        for (const auto& [path, size] : {std::pair{big, 3000}, std::pair{gone, 500}}) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray(size, 'x'));
        }
        SendQueue queue;
        queue.Add(big);
        queue.Add(gone);
        QCOMPARE(queue.At(0).size, -1); // not read yet
        QFile::remove(gone);
        queue.ReadAllSizes();
        QCOMPARE(queue.At(0).size, 3000);
        QCOMPARE(queue.At(1).size, 0);
        QCOMPARE(queue.TotalSize(), 3000);
    }

    // Worked numbers: 3500 bytes is 3500/1024 = 3.418 Ko, shown with two decimals and a comma; at
    // 1000 bytes a second that is 3.5 s, shown as 3s. 5368709120 bytes is exactly 5 Go, and at
    // 1048576 a second takes 5120 s, or 85 min 20 s, shown as 1h 25mn. A rate of 0, or no files,
    // leaves the estimate out, and 0 takes the singular octet.
    void totalsText_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("rate");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << 0 << qint64(0) << qint64(1000)
                               << u" Total : 0 fichier(s) - Taille : 0 octet"_s;
        QTest::newRow("no rate") << 2 << qint64(3500) << qint64(0)
                                 << u" Total : 2 fichier(s) - Taille : 3,42 Ko"_s;
        QTest::newRow("estimate")
            << 2 << qint64(3500) << qint64(1000)
            << u" Total : 2 fichier(s) - Taille : 3,42 Ko - Temps estimé : 3s"_s;
        QTest::newRow("under a second")
            << 1 << qint64(500) << qint64(1000)
            << u" Total : 1 fichier(s) - Taille : 500 octets - Temps estimé : 0s"_s;
        QTest::newRow("5 GiB at 1 MB/s")
            << 1 << qint64(5368709120) << qint64(1048576)
            << u" Total : 1 fichier(s) - Taille : 5,00 Go - Temps estimé : 1h 25mn"_s;
    }
    void totalsText() {
        QFETCH(int, count);
        QFETCH(qint64, total);
        QFETCH(qint64, rate);
        QFETCH(QString, expected);
        QCOMPARE(TotalsText(count, total, rate), expected);
    }
};

QTEST_GUILESS_MAIN(TestSendQueue)
#include "tst_sendqueue.moc"
