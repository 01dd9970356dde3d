// The site tree and its cache file: the rebuild's order, re-keying, removal, the file's exact
// lines, the subdomain filter and merge, damaged files, and a tree of 100,000 folders.
#include "site/SiteCache.h"
#include "site/SiteTree.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

namespace {

// Reads the file as raw bytes, so checks see exact line ends and encoding.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Opening with WriteOnly truncates, so the file holds exactly these bytes.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Encodes each line as UTF-8 followed by CR LF, the last line included. For example, Lines({"1",
// "/Site"}) gives "1\r\n/Site\r\n".
QByteArray Lines(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

// The text in UTF-16 with its byte-order mark.
QByteArray Utf16(const QString& text, bool bigEndian) {
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        // Each UTF-16 code unit is split into two bytes, high first for big-endian. For example,
        // 'A' (0x0041) becomes 00 41, or 41 00 in little-endian.
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}

// The tree as indented text: one line per node in display order, two blanks per level, "*"
// after a bold node.
QString Shape(const SiteTree& tree) {
    QString text;
    // A std::function lets the lambda call itself to walk each child in the order the node lists
    // them.
    std::function<void(int, int)> visit = [&](int index, int depth) {
        const FolderNode& node = tree.Node(index);
        text += QString(depth * 2, u' ') + node.Text().toString() +
                (node.bold ? u"*"_s : QString()) + u'\n';
        for (int child : node.children)
            visit(child, depth + 1);
    };
    for (int top : tree.TopNodes())
        visit(top, 0);
    return text;
}

// Adds keys in the given order without building parents or children. Tests call Rebuild when they
// need the shape.
SiteTree FlatTree(const QStringList& keys) {
    SiteTree tree;
    for (const QString& key : keys)
        tree.AddFlat(key);
    return tree;
}

} // namespace

class TestSiteTree : public QObject {
    Q_OBJECT
private:
    // One folder serves every test. cleanup removes the file after each test, so every test starts
    // without one.
    QTemporaryDir m_dir;
    QString Path() const { return m_dir.filePath(u"moi@ftp.example.fr.sit"_s); }

private slots:
    void cleanup() { QFile::remove(Path()); }

    // A full read writes its reading order; the rebuild sorts by character code, A before a;
    // a later rewrite follows the rebuilt order.
    void readingOrderThenRebuiltOrder() {
        SiteTree tree =
            FlatTree({u"/Site"_s, u"/Site/b"_s, u"/Site/a"_s, u"/Site/A"_s, u"/Site/a/x"_s});
        QVERIFY(WriteSiteCache(Path(), u"/Site"_s, QString(), tree));
        // The first line is the count, 5. The keys follow in the order AddFlat received them.
        QCOMPARE(FileBytes(Path()), "5\r\n/Site\r\n/Site/b\r\n/Site/a\r\n/Site/A\r\n/Site/a/x\r\n");
        tree.Rebuild();
        // 'A' is code 65 and 'a' is 97, so A comes first, then a with its child x, then b.
        QCOMPARE(Shape(tree), u"/Site\n  A\n  a\n    x\n  b\n"_s);
        QCOMPARE(tree.Node(0).image, 1);
        QCOMPARE(tree.Node(1).image, 2);
        // After the rebuild the same five keys are written in display order.
        QVERIFY(WriteSiteCache(Path(), u"/Site"_s, QString(), tree));
        QCOMPARE(FileBytes(Path()), "5\r\n/Site\r\n/Site/A\r\n/Site/a\r\n/Site/a/x\r\n/Site/b\r\n");
    }

    void onlyTheTopFolder() {
        SiteTree tree = FlatTree({u"/Site"_s});
        QVERIFY(WriteSiteCache(Path(), u"/Site"_s, QString(), tree));
        // A tree holding only the top folder writes a count of 1 and that one key.
        QCOMPARE(FileBytes(Path()), "1\r\n/Site\r\n");
        SiteTree read;
        QCOMPARE(ReadSiteCache(Path(), u"/Site"_s, QString(), read), SiteCacheRead::Loaded);
        read.Rebuild();
        QCOMPARE(Shape(read), u"/Site\n"_s);
        QCOMPARE(read.Node(0).image, 1);
    }

    // Renaming /a re-keys its whole subtree and leaves /ab alone; the moved folder is bold
    // when it is the emphasis key.
    void rekeyAndEmphasis() {
        SiteTree tree = FlatTree({u"/Site"_s, u"/Site/a"_s, u"/Site/a/x"_s, u"/Site/a/x/y"_s,
                                  u"/Site/ab"_s, u"/Site/ab/z"_s});
        // The key passed to Rebuild is the one shown bold.
        tree.Rebuild(u"/Site/a/x"_s);
        QCOMPARE(Shape(tree), u"/Site\n  a\n    x*\n      y\n  ab\n    z\n"_s);
        // The renamed branch moves to its sorted place after "ab", because "ab" sorts before "b".
        // x loses its mark, since the emphasis key no longer exists.
        tree.Rekey(u"/Site/a"_s, u"/Site/b"_s);
        QCOMPARE(Shape(tree), u"/Site\n  ab\n    z\n  b\n    x\n      y\n"_s);
        QVERIFY(tree.Find(u"/Site/b/x/y"_s) >= 0);
        // Find returns -1 for a key that is no longer in the tree.
        QCOMPARE(tree.Find(u"/Site/a/x"_s), -1);
    }

    void removeSubtreeKeepsTheOthers() {
        SiteTree tree = FlatTree({u"/Site"_s, u"/Site/a"_s, u"/Site/a/x"_s, u"/Site/b"_s});
        tree.Rebuild();
        tree.RemoveSubtree(tree.Find(u"/Site/a"_s));
        QCOMPARE(Shape(tree), u"/Site\n  b\n"_s);
        // Removing /Site/a also removes /Site/a/x, which leaves 2 nodes.
        QCOMPARE(tree.Count(), 2);
        // b now sits at index 1 with the top folder, index 0, as its parent.
        QCOMPARE(tree.Node(1).parent, 0);
    }

    // The subdomain's folder and its descendants, not the sibling whose name only starts
    // with the subdomain's; a rewrite keeps the rest of the site first, in its order.
    void subdomainFilterAndMerge() {
        WriteBytes(Path(), Lines({u"5"_s, u"/Site"_s, u"/Site/blog"_s, u"/Site/blog/css"_s,
                                  u"/Site/img"_s, u"/Site/blogs"_s}));
        SiteTree tree;
        // Only /Site/blog and /Site/blog/css are read, re-keyed relative to the subdomain.
        // /Site/blogs and /Site/img are left out.
        QCOMPARE(ReadSiteCache(Path(), u"/Site"_s, u"blog"_s, tree), SiteCacheRead::Loaded);
        QCOMPARE(tree.Keys(), QStringList({u"/blog"_s, u"/blog/css"_s}));
        tree.AddFlat(u"/blog/js"_s);
        tree.Rebuild();
        // The count becomes 6: the three folders outside the subdomain keep their file order,
        // followed by the three blog folders mapped back under /Site.
        QVERIFY(WriteSiteCache(Path(), u"/Site"_s, u"blog"_s, tree));
        QCOMPARE(FileBytes(Path()),
                 Lines({u"6"_s, u"/Site"_s, u"/Site/img"_s, u"/Site/blogs"_s, u"/Site/blog"_s,
                        u"/Site/blog/css"_s, u"/Site/blog/js"_s}));
    }

    // A subdomain profile never creates the file: only a read of the whole account does.
    // A file in UTF-16 or with CR-only line ends is read whole: a subdomain's rewrite keeps the
    // other folders.
    void subdomainRewriteOfAForeignFileKeepsTheRest_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("UTF-16") << Utf16(
            u"4\r\n/Site\r\n/Site/blog\r\n/Site/shop\r\n/Site/shop/x\r\n"_s, false);
        QTest::newRow("CR only") << QByteArray("4\r/Site\r/Site/blog\r/Site/shop\r/Site/shop/x\r");
    }
    void subdomainRewriteOfAForeignFileKeepsTheRest() {
        QFETCH(QByteArray, file);
        WriteBytes(Path(), file);
        SiteTree tree;
        QCOMPARE(ReadSiteCache(Path(), u"/Site"_s, u"blog"_s, tree), SiteCacheRead::Loaded);
        QCOMPARE(tree.Keys(), QStringList{u"/blog"_s});
        tree.AddFlat(u"/blog/2026"_s);
        QVERIFY(WriteSiteCache(Path(), u"/Site"_s, u"blog"_s, tree));
        // The count and folders are rewritten as UTF-8 with CR LF, whatever encoding and line ends
        // the file had before.
        QCOMPARE(FileBytes(Path()), Lines({u"5"_s, u"/Site"_s, u"/Site/shop"_s, u"/Site/shop/x"_s,
                                           u"/Site/blog"_s, u"/Site/blog/2026"_s}));
    }

    void subdomainWritesNothingWithoutAFile() {
        SiteTree tree = FlatTree({u"/blog"_s});
        QVERIFY(WriteSiteCache(Path(), u"/Site"_s, u"blog"_s, tree));
        QVERIFY(!QFile::exists(Path()));
        // Since the write created nothing, the read reports Missing and does not touch the tree
        // passed in.
        QCOMPARE(ReadSiteCache(Path(), u"/Site"_s, QString(), tree), SiteCacheRead::Missing);
        QCOMPARE(tree.Keys(), QStringList({u"/blog"_s})); // left as it was
    }

    void damagedFiles_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("shape");
        // A count that is not a number does not stop the lines that follow from being read.
        QTest::newRow("count not a number")
            << QByteArray("abc\r\n/Site\r\n/Site/a\r\n") << u"/Site\n  a\n"_s;
        QTest::newRow("count larger than the lines")
            << QByteArray("40\r\n/Site\r\n/Site/a\r\n") << u"/Site\n  a\n"_s;
        // With a count of 2, only /Site and /Site/a are read, and /Site/b is ignored.
        QTest::newRow("count smaller: the rest is not read")
            << QByteArray("2\r\n/Site\r\n/Site/a\r\n/Site/b\r\n") << u"/Site\n  a\n"_s;
        // A count of zero reads no key, so the rebuilt tree is empty.
        QTest::newRow("count zero") << QByteArray("0\r\n/Site\r\n") << QString();
        // Reading /Site/a/b/c creates /Site, /Site/a and /Site/a/b as well.
        QTest::newRow("missing parents are made") << QByteArray("2\r\n/Site/a/b/c\r\n/Site/d\r\n")
                                                  << u"/Site\n  a\n    b\n      c\n  d\n"_s;
        // Blank, space-only and duplicate lines are dropped. So are keys with an empty segment,
        // "..", no leading slash or another top folder. Only /Site and /Site/a survive.
        QTest::newRow("blank, duplicate and bad lines")
            << QByteArray("9\r\n/Site\r\n\r\n   \r\n/Site/a\r\n/Site/a\r\n/Site//x\r\n/Site/../"
                          "etc\r\nrelative\r\n/Other/q\r\n")
            << u"/Site\n  a\n"_s;
        // The explicit length keeps the NUL byte, which would otherwise end the literal.
        QTest::newRow("binary junk") << QByteArray("3\r\n\x01\x02\xff\x00zz\r\n/Site\r\n/Site/"
                                                   "\x07x\r\n",
                                                   24)
                                     << u"/Site\n"_s;
        QTest::newRow("LF only, no final line break")
            << QByteArray("2\n/Site\n/Site/a") << u"/Site\n  a\n"_s;
        // Bytes that are not valid UTF-8 are read as Windows-1252, which gives the accented name
        // in the expected shape.
        QTest::newRow("Windows-1252 of the Windows version")
            << QByteArray("2\r\n/Site\r\n/Site/\xc9t\xe9\r\n") << u"/Site\n  Été\n"_s;
        // The UTF-8 byte-order mark is skipped before the count is read.
        QTest::newRow("UTF-8 with a byte-order mark")
            << QByteArray("\xef\xbb\xbf"
                          "2\r\n/Site\r\n/Site/\xc3\xa9t\xc3\xa9\r\n")
            << u"/Site\n  été\n"_s;
        QTest::newRow("CR only, as an old Mac editor saves")
            << QByteArray("3\r/Site\r/Site/a\r/Site/b\r") << u"/Site\n  a\n  b\n"_s;
        QTest::newRow("UTF-16 with its mark, CR LF")
            << Utf16(u"2\r\n/Site\r\n/Site/été\r\n"_s, false) << u"/Site\n  été\n"_s;
        QTest::newRow("UTF-16 big-endian with its mark, CR only")
            << Utf16(u"2\r/Site\r/Site/été"_s, true) << u"/Site\n  été\n"_s;
        // The 200,000-character line is dropped, but it still counts toward the 3, so /Site/b
        // after it is read.
        QTest::newRow("an over-long line is skipped")
            << (QByteArray("3\r\n/Site\r\n/Site/") + QByteArray(200000, 'x') + "\r\n/Site/b\r\n")
            << u"/Site\n  b\n"_s;
    }
    void damagedFiles() {
        QFETCH(QByteArray, file);
        QFETCH(QString, shape);
        WriteBytes(Path(), file);
        SiteTree tree;
        // Every row still loads; the damage only changes which folders appear.
        QCOMPARE(ReadSiteCache(Path(), u"/Site"_s, QString(), tree), SiteCacheRead::Loaded);
        tree.Rebuild();
        QCOMPARE(Shape(tree), shape);
    }

    // Our own writing reads back exactly, accents and all, in UTF-8.
    void writesUtf8AndReadsItBack() {
        SiteTree tree = FlatTree({u"/Site"_s, u"/Site/Été 2026"_s, u"/Site/日本"_s});
        QVERIFY(WriteSiteCache(Path(), u"/Site"_s, QString(), tree));
        // The accented name is stored as UTF-8 with a CR LF line end.
        QVERIFY(FileBytes(Path()).contains("/Site/\xc3\x89t\xc3\xa9 2026\r\n"));
        SiteTree read;
        QCOMPARE(ReadSiteCache(Path(), u"/Site"_s, QString(), read), SiteCacheRead::Loaded);
        QCOMPARE(read.Keys(), tree.Keys());
    }

    // A file that exists but cannot be read is neither loaded nor replaced.
    void unreadableFileIsNeverReplaced() {
        // A process running as root bypasses permission bits, so the read would succeed.
        if (geteuid() == 0)
            QSKIP("root reads every file");
        WriteBytes(Path(), "1\r\n/Site\r\n");
        // Keeping only write permission makes the file exist but fail to open for reading.
        QFile::setPermissions(Path(), QFileDevice::WriteOwner);
        SiteTree tree = FlatTree({u"/Site"_s, u"/Site/new"_s});
        QCOMPARE(ReadSiteCache(Path(), u"/Site"_s, QString(), tree), SiteCacheRead::Unreadable);
        QString error;
        // The write is refused because the existing file could not be read first. The error text
        // says so.
        QVERIFY(!WriteSiteCache(Path(), u"/Site"_s, QString(), tree, &error));
        QVERIFY(error.contains(u"ne peut être lu"_s));
        // Read permission is restored so the unchanged bytes can be checked.
        QFile::setPermissions(Path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(FileBytes(Path()), "1\r\n/Site\r\n");
    }

    // No 16-bit limit: 100,000 folders are written, read, rebuilt and reachable.
    void hundredThousandFolders() {
        // The top folder, plus 100 folders with 999 subfolders each, gives 1 + 100 × 1,000 =
        // 100,001 keys.
        QStringList keys{u"/Site"_s};
        for (int a = 0; a < 100; ++a) {
            keys.append(u"/Site/d%1"_s.arg(a));
            for (int b = 0; b < 999; ++b)
                keys.append(u"/Site/d%1/e%2"_s.arg(a).arg(b));
        }
        QCOMPARE(keys.size(), 100'001);
        SiteTree tree = FlatTree(keys);
        QVERIFY(WriteSiteCache(Path(), u"/Site"_s, QString(), tree));
        SiteTree read;
        QCOMPARE(ReadSiteCache(Path(), u"/Site"_s, QString(), read), SiteCacheRead::Loaded);
        read.Rebuild();
        QCOMPARE(read.Count(), 100'001);
        // The top folder's children are d0 to d99.
        QCOMPARE(read.Node(0).children.size(), 100);
        const int leaf = read.Find(u"/Site/d99/e998"_s);
        QVERIFY(leaf > 0);
        // The deepest last key must link back to its parent by index, even past index 65,535.
        QCOMPARE(read.Node(read.Node(leaf).parent).key, u"/Site/d99"_s);
    }
};

QTEST_GUILESS_MAIN(TestSiteTree)
#include "tst_sitetree.moc"
