#pragma once

#include <QChar>
#include <QString>

// Splitting and joining of paths. Remote paths use "/"; local paths use the platform's native
// separator (`LocalSeparator`).
namespace kestrane {

QChar LocalSeparator();

// Blanks trimmed, then one final `c` removed.
QString StripTrailing(const QString& text, QChar c);
// Blanks trimmed, then `c` appended unless already there.
QString EnsureTrailing(const QString& text, QChar c);
// What follows the last `c` (a final `c` ignored); empty when there is no `c`.
QString LastComponent(const QString& path, QChar c);
// What precedes the last `c` (a final `c` ignored); the path itself when there is no `c`.
QString ParentPath(const QString& path, QChar c);
// The text after the last "." without the dot; empty when there is none.
QString FileExtension(const QString& name);
// The absolute form of an existing local path, with native separators; empty when it does not
// exist.
QString LongPathName(const QString& path);
// The user's documents folder; empty when the platform has none.
QString DocumentsFolder();

} // namespace kestrane
