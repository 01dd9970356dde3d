/*
 * String helpers for paths split by a given separator, plus wrappers over Qt for local paths with
 * native separators.
 */
#include "text/PathHelpers.h"

#include "text/Formatting.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kestrane {

namespace {

// At most one final c is removed: "a//" with "/" gives "a/".
QString WithoutFinal(const QString& path, QChar c) {
    return path.endsWith(c) ? path.chopped(1) : path;
}

} // namespace

QChar LocalSeparator() {
    return QDir::separator();
}

QString StripTrailing(const QString& text, QChar c) {
    return WithoutFinal(TrimBlanks(text), c);
}

QString EnsureTrailing(const QString& text, QChar c) {
    const QString trimmed = TrimBlanks(text);
    return trimmed.endsWith(c) ? trimmed : trimmed + c;
}

QString LastComponent(const QString& path, QChar c) {
    const QString body = WithoutFinal(path, c);
    const qsizetype last = body.lastIndexOf(c);
    // With "/", "a/b/" gives "b" and "name" gives an empty string.
    return last < 0 ? QString() : body.mid(last + 1);
}

QString ParentPath(const QString& path, QChar c) {
    const QString body = WithoutFinal(path, c);
    const qsizetype last = body.lastIndexOf(c);
    // "a/b/" gives "a", and "/x" gives an empty string.
    return last < 0 ? body : body.left(last);
}

QString FileExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last dot counts: "archive.tar.gz" gives "gz" and ".profile" gives "profile".
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString LongPathName(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return QString();
    return QDir::toNativeSeparators(info.absoluteFilePath());
}

QString DocumentsFolder() {
    return QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

} // namespace kestrane
