#pragma once

#include <QByteArray>
#include <QString>

namespace kestrane {

// Writes `contents` to a temporary file beside `path` and renames it onto `path`, so that the
// file is always either the old one or the new one, never half-written. It does not wait for
// the disk (no fsync): fit for files written often, such as the activity log, where waiting
// for the disk at each of thousands of entries would make a long run crawl. False when the
// file system refused; the old file is then untouched.
bool ReplaceFileWhole(const QString& path, const QByteArray& contents);

} // namespace kestrane
