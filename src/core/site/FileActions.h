#pragma once

#include <QString>
#include <QStringList>

// What the site browser's file commands compute before and after the server: public addresses,
// which files can be edited, and where a remote file's working copy goes.
namespace kestrane {

// Web pages, spreadsheets and text files: the only ones the editor opens.
bool IsEditableText(const QString& name);

// Whether the profile's public address was filled in (not empty, not the bare "http://").
bool HasPublicAddress(const QString& publique);

// The folder's path below the site's top folder: "/docs" for "/www/docs" under "/www", empty
// for the top folder itself.
QString RelativeFolder(const QString& folder, const QString& basePath);

// Public address + the folder below the top + "/" + the name, spaces kept.
QString PublicAddress(const QString& publique, const QString& relativeFolder, const QString& name);

// The addresses of the selected files as they go on the clipboard (one per line, spaces as
// "%20") and as the message shows them (the first nine, "..." for the tenth, then the last).
struct AddressCopy {
    QString clipboard;
    QString shown;
};
AddressCopy AddressesToCopy(const QStringList& addresses);

// A remote file's name made usable as a local one: no separators, control characters, "." or
// "..", so that a working copy always lands in the working folder.
QString SafeLocalName(const QString& remoteName);

// The working folder's copy of a remote file (the folder is made when missing).
QString WorkingCopyPath(const QString& remotePath);

} // namespace kestrane
