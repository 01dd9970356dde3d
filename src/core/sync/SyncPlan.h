#pragma once

#include "profiles/ConnectionProfile.h"
#include "remote/RemoteSession.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace kestrane {

// A file on one side of a synchronisation, by its path below the synchronised folder.
struct SyncFile {
    QString relative; // "css/style.css"
    qint64 size = 0;
    QDateTime modified; // local time; invalid when unknown
    QString localPath;  // local side only
    int mode = -1;      // server side: its permission bits, when the listing gave them
};

// What a synchronisation will do, decided before anything happens: the local files to send
// (new, or changed since the server's copy), the server's copies newer than the local ones
// (left alone), the files only on the server (deleted only when asked), and what is the same.
struct SyncPlan {
    QList<SyncFile> toSend;
    QList<SyncFile> newerOnServer;
    QList<SyncFile> onlyOnServer;
    int unchanged = 0;
    // Each folder read on the server (by its path below the synchronised one, "" for itself):
    // the permission bits of its files.
    QHash<QString, QHash<QString, int>> serverModes;

    qint64 BytesToSend() const;
    // "À envoyer : 2 fichiers (1,2 Ko) ; plus récents sur le site : 1 ; seulement sur le
    // site : 1 ; identiques : 5", then one line per file when `detailed`.
    QString Text(bool detailed) const;
};

// Times within this of each other are the same: listings give minutes, file systems seconds.
inline constexpr qint64 kSyncTimeSlackSeconds = 60;

// Compares by size and modification time: a file missing on the server, or whose local copy is
// newer, is sent; a server copy newer than the local one and of another size is left alone.
SyncPlan PlanSync(const QList<SyncFile>& local, const QList<SyncFile>& remote);

// The files below a local folder, hidden ones and links to folders left out, as the send list
// takes a folder.
QList<SyncFile> LocalSyncFiles(const QString& folder);

// The files below a remote folder (hidden names left out: the server's own, such as
// ".htaccess", are never the synchronisation's), their times in local time: a listing's own
// times are the server's clock, corrected by the profile's time-zone fields when they are on.
// `folders`, when given, receives the folders read (their paths below `folder`, "" for itself).
RemoteResult RemoteSyncFiles(RemoteSession& session, const QString& folder,
                             const ConnectionProfile& profile, QList<SyncFile>& files,
                             QStringList* folders = nullptr);

} // namespace kestrane
