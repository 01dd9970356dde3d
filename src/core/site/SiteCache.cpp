#include "site/SiteCache.h"

#include "app/AppPaths.h"
#include "settings/Settings.h"

#include <QDir>

namespace kestrane {

namespace {

// A login or server holding a separator must not lead the file out of the data folder.
QString SafeFilePart(QString text) {
    text.replace(QLatin1Char('/'), QLatin1Char('_'));
    text.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return text;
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

} // namespace kestrane
