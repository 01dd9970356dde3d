#pragma once

#include "app/AppPaths.h"
#include "scrambling/PasswordCodec.h"
#include "settings/Settings.h"

#include <QTemporaryDir>
#include <memory>

// A fresh data folder for one test, made the program's data folder. With `completeProfile`
// the standard profile has a server, a login and a password, so that the main window does not
// open the profile editor at its first activation.
inline std::unique_ptr<QTemporaryDir> UseFreshDataFolder(bool completeProfile = true) {
    auto dir = std::make_unique<QTemporaryDir>();
    qputenv("KESTRANE_HOME", dir->path().toUtf8());
    kestrane::InitAppPaths();
    if (completeProfile) {
        const QString section = QStringLiteral("Profil standard");
        kestrane::WriteSetting(section, QStringLiteral("Serveur"),
                               QStringLiteral("ftp.example.fr"));
        kestrane::WriteQuotedSetting(section, QStringLiteral("Login"), QStringLiteral("moi"));
        kestrane::WriteQuotedSetting(section, QStringLiteral("Password"),
                                     kestrane::EncodePassword(QStringLiteral("secret")));
        kestrane::WriteSetting(section, QStringLiteral("CryptagePW"), QStringLiteral("-1"));
    }
    return dir;
}

// The settings file as it is on disk.
inline QByteArray SettingsFileBytes() {
    QFile file(kestrane::SettingsPath());
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Writes a file of `size` bytes and returns its path.
inline QString MakeFile(const QTemporaryDir& dir, const QString& name, int size) {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray(size, 'k'));
    return path;
}
