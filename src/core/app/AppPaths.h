#pragma once

#include <QString>

// Where the program keeps its files, and what it calls itself.
namespace kestrane {

// "Kestrane - Version 3.05": the minor version always has two digits.
QString NormalCaption(int major, int minor);
QString NormalCaption();

// The data folder: $KESTRANE_HOME when set, otherwise the per-user application data folder.
// Created when missing, readable by the user alone: it holds the passwords.
QString DataFolder();
// Takes the rights of the group and of others away from the data folder, the program's files
// in it and the working folder, where an earlier version or a copy left them wider.
void KeepDataFolderPrivate();

// Composes the settings and activity-log paths in the data folder. Called once at start-up.
void InitAppPaths();

// Data folder + "Kestrane.log".
QString LogPath();
void SetLogPath(const QString& path);

// Data folder + "Temp": working copies, emptied when the program closes.
QString TempFolder();
// Creates it when missing, readable by the user alone.
void MakeTempFolder();

} // namespace kestrane
