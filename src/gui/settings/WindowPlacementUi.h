#pragma once

#include <QString>
#include <QWidget>

// Window placements kept in the settings file, applied to and taken from real windows.
namespace kestrane {

// The main window's section only moves it; other windows get their state and, when a width is
// stored, their normal bounds (a window restored maximised returns to them when restored).
void RestoreWindowPlacement(const QString& section, QWidget* window);
void SaveWindowPlacement(const QString& section, QWidget* window);
// Moves the window so that its frame lies inside its screen's work area (top and left first,
// then bottom and right), as soon as the window is shown and framed.
void KeepInWorkArea(QWidget* window);

} // namespace kestrane
