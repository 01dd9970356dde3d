/*
 * Thin wrappers that hand files, addresses and commands to the desktop through QDesktopServices
 * and QProcess, and start a sound player, without waiting for any of them.
 */
#include "settings/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace kestrane {

namespace {

QUrl UrlOf(const QString& fileOrAddress) {
    // An existing file becomes a file URL; any other text is read by Qt as a user-typed address,
    // so a bare host name becomes a web address.
    if (QFileInfo::exists(fileOrAddress))
        return QUrl::fromLocalFile(fileOrAddress);
    return QUrl::fromUserInput(fileOrAddress);
}

} // namespace

void OpenDocument(const QString& fileOrAddress) {
    QDesktopServices::openUrl(UrlOf(fileOrAddress));
}

void OpenWithParameters(const QString& program, const QString& parameters) {
    // The parameters are split with Qt's quoting rules.
    QProcess::startDetached(program, QProcess::splitCommand(parameters));
}

int OpenMaximized(const QString& file) {
    constexpr int kOpened = 33;
    constexpr int kNoAssociation = 31;
    // openUrl reports only success or failure, so only these two codes can come out.
    return QDesktopServices::openUrl(UrlOf(file)) ? kOpened : kNoAssociation;
}

void PlayWave(const QString& soundFile) {
    // paplay is tried before aplay; the first one found on the search path is started.
    for (const char* player : {"paplay", "aplay"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(player));
        if (!path.isEmpty()) {
            QProcess::startDetached(path, {soundFile});
            return;
        }
    }
}

} // namespace kestrane
