// What a drop on the send list carries, read as local paths.
#include "send/DropPaths.h"

#include <QMimeData>
#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

// PathsFromDrop gets QMimeData built from each row's URLs and text; each part is set only when
// non-empty, so a row can carry either, both or neither.
class TestDropPaths : public QObject {
    Q_OBJECT
private slots:
    void pathsFromDroppedData_data() {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("paths");
        // When both URLs and text are present, the URL list alone gives the paths, with percent
        // escapes decoded.
        QTest::newRow("file list wins over its text")
            << QList<QUrl>{QUrl::fromLocalFile(u"/a/b c.txt"_s), QUrl::fromLocalFile(u"/d.txt"_s)}
            << u"file:///a/b%20c.txt\nfile:///d.txt"_s << QStringList{u"/a/b c.txt"_s, u"/d.txt"_s};
        QTest::newRow("file address as text")
            << QList<QUrl>{} << u"file:///a/b%20c.txt"_s << QStringList{u"/a/b c.txt"_s};
        // Plain text is trimmed of surrounding spaces and the trailing line break, and accented
        // letters pass unchanged.
        QTest::newRow("plain path")
            << QList<QUrl>{} << u" /a/été.txt \n"_s << QStringList{u"/a/été.txt"_s};
        // Not a file: taken whole as one path, which the list then refuses with its message.
        QTest::newRow("web address only") << QList<QUrl>{QUrl(u"http://example.fr/x"_s)}
                                          << QString() << QStringList{u"http://example.fr/x"_s};
        // With neither URLs nor text, the result is an empty list.
        QTest::newRow("nothing") << QList<QUrl>{} << QString() << QStringList{};
    }
    void pathsFromDroppedData() {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, text);
        QFETCH(QStringList, paths);
        QMimeData data;
        if (!urls.isEmpty())
            data.setUrls(urls);
        if (!text.isEmpty())
            data.setText(text);
        QCOMPARE(PathsFromDrop(&data), paths);
    }
};

QTEST_GUILESS_MAIN(TestDropPaths)
#include "tst_droppaths.moc"
