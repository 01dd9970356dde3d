#include "app/AppPaths.h"

#include "app/Version.h"
#include "settings/Settings.h"

#include <QDir>
#include <QStandardPaths>

namespace kestrane {

namespace {
QString& LogPathStorage() {
    static QString path;
    return path;
}
} // namespace

QString NormalCaption(int major, int minor) {
    return QStringLiteral("Kestrane - Version ") + QString::number(major) + QLatin1Char('.') +
           QString::number(minor).rightJustified(2, QLatin1Char('0'));
}

QString NormalCaption() {
    return NormalCaption(kVersionMajor, kVersionMinor);
}

QString DataFolder() {
    QString folder = qEnvironmentVariable("KESTRANE_HOME");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    return QDir::toNativeSeparators(QDir(folder).absolutePath());
}

void InitAppPaths() {
    const QDir folder(DataFolder());
    SetSettingsPath(QDir::toNativeSeparators(folder.filePath(QStringLiteral("Kestrane.ini"))));
    SetLogPath(QDir::toNativeSeparators(folder.filePath(QStringLiteral("Kestrane.log"))));
}

QString LogPath() {
    return LogPathStorage();
}

void SetLogPath(const QString& path) {
    LogPathStorage() = path;
}

QString TempFolder() {
    return QDir::toNativeSeparators(QDir(DataFolder()).filePath(QStringLiteral("Temp")));
}

} // namespace kestrane
