#pragma once

#include <QString>
#include <QStringList>

// What the site browser's file commands compute before and after the server: public addresses,
// which files can be edited, and where a remote file's working copy goes.
namespace kestrane {

// Web pages, spreadsheets and text files: the only ones the editor opens.
bool IsEditableText(const QString& name);

// Whether the profile's public address names a site: not empty, not a bare "http://" or what
// is left of one ("http:/").
bool HasPublicAddress(const QString& publique);
// The public address as typed, trimmed and without one final "/", a bare scheme kept whole.
QString TidyPublicAddress(const QString& typed);

// The folder's path below the site's top folder: "/docs" for "/www/docs" under "/www", empty
// for the top folder itself.
QString RelativeFolder(const QString& folder, const QString& basePath);

// Public address + the folder below the top + "/" + the name, as people read it.
QString PublicAddress(const QString& publique, const QString& relativeFolder, const QString& name);
// The same as an address that reaches the file: in the path, blanks and the characters that
// would end it or start an escape ("?", "#", "%") are percent-encoded.
QString EncodedPublicAddress(const QString& publique, const QString& relativeFolder,
                             const QString& name);

// The addresses of the selected files as they go on the clipboard (encoded, one per line) and
// as the message shows them (as read: the first nine, "..." for the tenth, then the last).
struct AddressCopy {
    QString clipboard;
    QString shown;
};
AddressCopy AddressesToCopy(const QString& publique, const QString& relativeFolder,
                            const QStringList& names);

// A remote file's name made usable as a local one: no separators, control characters, "." or
// "..", so that a working copy always lands in the working folder.
QString SafeLocalName(const QString& remoteName);

// The working folder's copy of a remote file (the folder is made when missing).
QString WorkingCopyPath(const QString& remotePath);

} // namespace kestrane
