/*
 * Walks a folder depth-first. Each folder's files, sorted by name, are added before its subfolders
 * are entered, and each file gets a "/"-joined subfolder that starts with the given folder's own
 * name.
 */
#include "send/FolderFiles.h"

#include <QDir>
#include <QFileInfo>

namespace kestrane {

namespace {

void Walk(const QString& folder, const QString& subfolder, int depth, int limit,
          QList<FolderFile>& files) {
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // The check comes before the append, so the list can reach limit + 1. For example, with
        // limit 2 the walk stops once 3 files are found.
        if (files.size() > limit)
            return;
        if (entry.isFile())
            files.append({QDir::toNativeSeparators(entry.absoluteFilePath()), subfolder});
    }
    // At depth kMaxFolderDepth the folder's files are still taken, but its subfolders are not
    // entered.
    if (depth >= kMaxFolderDepth)
        return;
    for (const QFileInfo& entry : entries) {
        if (files.size() > limit)
            return;
        // Linked folders are skipped, so a link back to a parent folder cannot make the walk loop.
        if (entry.isDir() && !entry.isSymLink())
            Walk(entry.absoluteFilePath(), subfolder + QLatin1Char('/') + entry.fileName(),
                 depth + 1, limit, files);
    }
}

} // namespace

QList<FolderFile> FilesBelow(const QString& folder, int limit) {
    QList<FolderFile> files;
    const QFileInfo top(folder);
    if (!top.isDir())
        return files;
    Walk(top.absoluteFilePath(), top.fileName(), 0, limit, files);
    return files;
}

} // namespace kestrane
