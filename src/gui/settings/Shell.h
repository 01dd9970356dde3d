#pragma once

#include <QString>

// Opening files and addresses with the desktop's programs, and playing a sound.
namespace kestrane {

void OpenDocument(const QString& fileOrAddress);
void OpenWithParameters(const QString& program, const QString& parameters);
// 33 when a program took the file, 31 (no associated program) otherwise; below 32 is failure.
int OpenMaximized(const QString& file);
// Starts playing the sound without waiting, when the machine has a sound player; otherwise
// does nothing.
void PlayWave(const QString& soundFile);

} // namespace kestrane
