#include "site/SiteCache.h"

#include "app/AppPaths.h"
#include "settings/AtomicFile.h"
#include "settings/Settings.h"
#include "text/LineReader.h"
#include "text/TextEncoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

namespace kestrane {

namespace {

// A login or server holding a separator must not lead the file out of the data folder.
QString SafeFilePart(QString text) {
    text.replace(QLatin1Char('/'), QLatin1Char('_'));
    text.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return text;
}

const QString kSite = QStringLiteral("/Site");
// A line of the file is a key: a few KiB at most; longer ones are damage.
constexpr qsizetype kMaxLineBytes = 64 * 1024;

bool HasControl(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// A key: "/" then parts that are not empty, "." or "..".
bool IsKey(const QString& text) {
    if (!text.startsWith(QLatin1Char('/')) || HasControl(text))
        return false;
    for (const QStringView part : QStringView(text).mid(1).split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == u"." || part == u"..")
            return false;
    }
    return true;
}

// Whether a line of the file is the subdomain's folder or one of its descendants. A sibling
// whose name only starts with the subdomain's (/Site/blogs for blog) is not.
bool InSubdomain(const QString& line, const QString& rootKey, const QString& subdomain) {
    return SiteTree::IsWithin(line, rootKey + QLatin1Char('/') + subdomain);
}

// Reads the file's lines (decoded, without the count line, blank lines left out) into `take`,
// one at a time. A count line that is not a number reads every line; otherwise at most as
// many lines as it says.
SiteCacheRead ReadCacheLines(const QString& path, const std::function<bool(const QString&)>& take) {
    QFile file(path);
    if (!file.exists())
        return SiteCacheRead::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return SiteCacheRead::Unreadable;
    bool first = true;
    bool counted = false;
    qint64 count = 0;
    qint64 taken = 0;
    const bool read = ReadTextLines(file, kMaxLineBytes, [&](const QString& line) {
        if (first) {
            first = false;
            // The leading digits; a line that holds none reads every line that follows.
            qsizetype digits = 0;
            while (digits < line.size() && line.at(digits).isDigit() &&
                   line.at(digits).unicode() < 0x80)
                ++digits;
            counted = digits > 0;
            count =
                counted ? QStringView(line).left(std::min<qsizetype>(digits, 10)).toLongLong() : 0;
            return !counted || count > 0;
        }
        if (counted && --count < 0)
            return false;
        if (!line.trimmed().isEmpty()) {
            ++taken;
            if (!take(line))
                return false;
        }
        return taken < kMaxSiteFolders && (!counted || count > 0);
    });
    return read ? SiteCacheRead::Loaded : SiteCacheRead::Unreadable;
}

QByteArray CacheBytes(const QStringList& lines) {
    QByteArray bytes = QByteArray::number(lines.size()) + "\r\n";
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

// A file that exists but cannot be read is never replaced: it may hold what no read could
// give back.
bool Refuse(const QString& path, QString* error) {
    if (error)
        *error = QStringLiteral("Le fichier « %1 » existe mais ne peut être lu : il n'est pas "
                                "remplacé.")
                     .arg(QDir::toNativeSeparators(path));
    return false;
}

} // namespace

QString SiteCachePath(const ConnectionProfile& profile) {
    const QString fileName = SafeFilePart(profile.login) + QLatin1Char('@') +
                             SafeFilePart(profile.server) + QStringLiteral(".sit");
    return QDir::toNativeSeparators(QDir(DataFolder()).filePath(fileName));
}

QString SiteCachePath() {
    return SiteCachePath(CurrentProfile());
}

bool SiteCacheExists() {
    return FileExists(SiteCachePath());
}

QString SiteBase::RootKey() const {
    return homePath.isEmpty() ? kSite : homePath;
}

QString SiteBase::BasePath() const {
    return subdomain.isEmpty() ? homePath : homePath + QLatin1Char('/') + subdomain;
}

QString SiteBase::KeyPrefix() const {
    return BasePath().isEmpty() ? kSite : QString();
}

SiteCacheRead ReadSiteCache(const QString& path, const QString& rootKey, const QString& subdomain,
                            SiteTree& tree) {
    SiteTree read;
    const SiteCacheRead status = ReadCacheLines(path, [&](const QString& line) {
        if (!IsKey(line))
            return true;
        if (subdomain.isEmpty()) {
            if (SiteTree::IsWithin(line, rootKey))
                read.AddFlat(line);
        } else if (InSubdomain(line, rootKey, subdomain)) {
            read.AddFlat(line.mid(rootKey.size()));
        }
        return true;
    });
    if (status == SiteCacheRead::Loaded)
        tree = std::move(read);
    return status;
}

QString MissingSiteCacheMessage(const QString& subdomain) {
    if (subdomain.isEmpty())
        return QStringLiteral("Ce Site Internet n'est pas encore mémorisé.\n\nLe programme va "
                              "effectuer une Lecture complète du Site Internet pour pouvoir le "
                              "mettre en mémoire.");
    return QStringLiteral("Pour bénéficier de cette fonction, vous devez 'Parcourir le Site "
                          "Internet', une première fois sans préciser de sous-domaine !\n\n-> "
                          "Lecture complète du Site Internet.");
}

bool WriteSiteCache(const QString& path, const QString& rootKey, const QString& subdomain,
                    const SiteTree& tree, QString* error) {
    QStringList lines;
    const auto addNodes = [&](const QString& prefix) {
        for (int i = 0; i < tree.Count(); ++i) {
            // A key that would break the file's lines is not a folder anyone can reach.
            if (!HasControl(tree.Node(i).key))
                lines.append(prefix + tree.Node(i).key);
        }
    };
    const bool exists = QFileInfo::exists(path);
    if (subdomain.isEmpty()) {
        if (exists && !QFile(path).open(QIODevice::ReadOnly))
            return Refuse(path, error);
        addNodes(QString());
    } else {
        if (!exists)
            return true; // a subdomain profile only ever rewrites its part of an existing file
        const SiteCacheRead old = ReadCacheLines(path, [&](const QString& line) {
            if (!HasControl(line) && !InSubdomain(line, rootKey, subdomain))
                lines.append(line);
            return true;
        });
        if (old != SiteCacheRead::Loaded)
            return Refuse(path, error);
        addNodes(rootKey);
    }
    return ReplaceFileWhole(path, CacheBytes(lines), error);
}

} // namespace kestrane
