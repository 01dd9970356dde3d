#pragma once

#include <QByteArray>
#include <QString>

namespace kestrane {

// Writes `contents` to a temporary file beside `path`, waits for the disk, then renames it onto
// `path`, so that the file is always either the old one or the new one, never half-written.
// False (with a warning, and the reason in `error`) when the file system refused; the old file
// is then untouched.
bool ReplaceFileWhole(const QString& path, const QByteArray& contents, QString* error = nullptr);

} // namespace kestrane
