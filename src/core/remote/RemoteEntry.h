#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace kestrane {

// One entry of a remote folder listing.
struct RemoteEntry {
    enum class Kind { File, Folder, Link };

    QString name;
    Kind kind = Kind::File;
    qint64 size = 0;
    QDateTime modified; // local date and time; invalid when the server gave none
    QString linkTarget;
    int mode = -1;          // permission bits (0644...); -1 when the listing did not give them
    bool exactTime = false; // `modified` came in UTC (MLSD), not as the server's clock shows it

    bool IsFolder() const { return kind == Kind::Folder; }
};

using RemoteEntries = QList<RemoteEntry>;

} // namespace kestrane
