#pragma once

#include <QList>
#include <QString>

namespace kestrane {

// A file found below a folder given to the send list, and the folder it goes to below the
// destination: the given folder's own name, then the path inside it ("site/css"), so that a
// dropped folder arrives as a whole, as file managers copy one.
struct FolderFile {
    QString localPath;
    QString subfolder; // "/"-separated
};

// How deep a given folder is walked: far beyond any site, and a bound on a folder that holds a
// link back to itself.
inline constexpr int kMaxFolderDepth = 100;

// The files below `folder`, each folder's files before its subfolders, by name. Hidden files and
// folders (a name starting with ".") and links to folders are left out; links to files are
// files. At most `limit` files are returned (the count goes on up to `limit` + 1, so that a
// caller can tell there are more).
QList<FolderFile> FilesBelow(const QString& folder, int limit);

} // namespace kestrane
