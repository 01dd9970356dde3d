// The site cache file's reader and writer: any file (ours, the Windows version's, UTF-16,
// damaged) reads without crashing into clean keys under the root; what is written from it
// reads back the same and is written again byte for byte; a subdomain profile's rewrite of
// its part keeps every other folder.
#include "site/SiteCache.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

using namespace kestrane;

namespace {

const QString kRoot = QStringLiteral("/Site");
const QString kSubdomain = QStringLiteral("blog");

QTemporaryDir& Scratch() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/fuzz_sitecache-XXXXXX"));
    return dir;
}

QByteArray Bytes(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

bool Clean(const QString& key) {
    if (!SiteTree::IsWithin(key, kRoot))
        return false;
    for (const QChar c : key) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    for (const QStringView part : QStringView(key).mid(1).split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == u"." || part == u"..")
            return false;
    }
    return true;
}

QSet<QString> KeysOf(const QString& path) {
    SiteTree tree;
    if (ReadSiteCache(path, kRoot, QString(), tree) != SiteCacheRead::Loaded)
        abort();
    const QStringList keys = tree.Keys();
    return QSet<QString>(keys.begin(), keys.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString input = Scratch().filePath(QStringLiteral("input.sit"));
    Write(input, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    SiteTree tree;
    if (ReadSiteCache(input, kRoot, QString(), tree) != SiteCacheRead::Loaded)
        return 0; // a UTF-16 mark over what is not UTF-16
    for (const QString& key : tree.Keys()) {
        if (!Clean(key))
            abort();
    }

    // Written, read back, written again: the same keys, the same bytes.
    const QString first = Scratch().filePath(QStringLiteral("first.sit"));
    const QString second = Scratch().filePath(QStringLiteral("second.sit"));
    if (!WriteSiteCache(first, kRoot, QString(), tree))
        abort();
    SiteTree again;
    if (ReadSiteCache(first, kRoot, QString(), again) != SiteCacheRead::Loaded ||
        again.Keys() != tree.Keys())
        abort();
    if (!WriteSiteCache(second, kRoot, QString(), again) || Bytes(first) != Bytes(second))
        abort();

    // A subdomain profile rewrites only its part: every folder read before is still there.
    const QSet<QString> before = KeysOf(first);
    SiteTree part;
    if (ReadSiteCache(first, kRoot, kSubdomain, part) != SiteCacheRead::Loaded)
        abort();
    if (!WriteSiteCache(first, kRoot, kSubdomain, part))
        abort();
    if (KeysOf(first) != before)
        abort();
    return 0;
}
