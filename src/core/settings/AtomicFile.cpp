#include "settings/AtomicFile.h"

#include <QFile>
#include <cstdio>

namespace kestrane {

bool ReplaceFileWhole(const QString& path, const QByteArray& contents) {
    // One writer per file at a time (callers hold their file's lock, and one instance of the
    // program runs), so a fixed temporary name beside the file is enough.
    const QString temporaryPath = path + QStringLiteral(".tmp");
    {
        QFile temporary(temporaryPath);
        if (!temporary.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            temporary.write(contents) != contents.size() || !temporary.flush()) {
            QFile::remove(temporaryPath);
            return false;
        }
    }
    // rename(2) replaces the target in one step, which QFile::rename does not.
    if (std::rename(QFile::encodeName(temporaryPath).constData(),
                    QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporaryPath);
        return false;
    }
    return true;
}

} // namespace kestrane
