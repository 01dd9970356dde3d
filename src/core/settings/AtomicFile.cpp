#include "settings/AtomicFile.h"

#include <QDebug>
#include <QSaveFile>

namespace kestrane {

bool ReplaceFileWhole(const QString& path, const QByteArray& contents, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() ||
        !file.commit()) {
        qWarning() << "cannot write" << path << file.errorString();
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace kestrane
