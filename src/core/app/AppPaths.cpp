#include "app/AppPaths.h"

#include "app/Version.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrane {

namespace {
QString& LogPathStorage() {
    static QString path;
    return path;
}

// Takes the group's and others' rights away from a file or folder of ours.
void KeepPrivate(const QString& path) {
    struct stat status {};
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &status) != 0 || status.st_uid != ::geteuid() ||
        S_ISLNK(status.st_mode) || (status.st_mode & 077) == 0)
        return;
    ::chmod(name.constData(), status.st_mode & 0700);
}

// The program's own files among what the data folder holds (it may be a folder the user
// shares with other things, named by KESTRANE_HOME).
bool IsOwnFile(const QString& name) {
    return name.startsWith(QLatin1String("Kestrane")) || name.endsWith(QLatin1String(".sit")) ||
           name.startsWith(QLatin1String(".kestrane-"));
}

// Creates a folder of the data folder (or the data folder) readable by the user alone.
void MakePrivateFolder(const QString& folder) {
    if (QFileInfo::exists(folder))
        return;
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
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
    MakePrivateFolder(folder);
    return QDir::toNativeSeparators(QDir(folder).absolutePath());
}

void MakeTempFolder() {
    MakePrivateFolder(TempFolder());
}

void KeepDataFolderPrivate() {
    const QDir folder(DataFolder());
    KeepPrivate(folder.absolutePath());
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (IsOwnFile(file.fileName()))
            KeepPrivate(file.absoluteFilePath());
    }
    const QDir temp(TempFolder());
    if (temp.exists()) {
        KeepPrivate(temp.absolutePath());
        for (const QFileInfo& file : temp.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
            KeepPrivate(file.absoluteFilePath());
    }
}

void InitAppPaths() {
    KeepDataFolderPrivate();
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
