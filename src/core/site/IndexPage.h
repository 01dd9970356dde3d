#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The "index.html" page that lists a folder's files as download links.
namespace kestrane {

struct IndexPageRow {
    QString name;
    QString sizeText; // as the browser's list shows it
    QDateTime date;   // invalid when the server gave none
};

struct IndexPageInput {
    QList<IndexPageRow> rows; // the browser's list as shown, in its order
    QString folderPath;       // the folder's server path
    QString basePath;         // the server path of the site's top folder
    QString publique;         // the profile's public address
    bool fullAddress = false; // links as whole addresses rather than names beside the page
    QString imageBase;        // where the page's background pictures are; none when empty
    QString creditAddress;    // the program's web page; the credit is plain text when empty
    QDateTime now = QDateTime::currentDateTime();
};

// The page, UTF-8 with CR LF line ends. Names are escaped for HTML and percent-encoded in
// links, so any name shows as itself and links to itself.
QByteArray IndexPage(const IndexPageInput& input);

// "Dim. 06/12/2026 à 15:53" and "dimanche 6 décembre 2026 à 15:53".
QString IndexRowDate(const QDateTime& when);
QString IndexGenerationDate(const QDateTime& when);

// Writes the page as the working copy of "index.html"; its path, or empty with `error` set.
QString WriteIndexPage(const IndexPageInput& input, QString* error);

// Files a public index should not show unless the person asks: hidden ones (".htaccess") and
// the server's own scripts and settings (".php", ".cgi", ".ini"…).
bool IsPrivateToTheServer(const QString& name);

// Where the page an index replaces is kept, on this computer (on the server it would be
// public): data folder + "Pages remplacées" + a name made of the account, the page's path and
// the time. The folder is made, readable by the user alone.
QString ReplacedPageCopyPath(const QString& account, const QString& remotePath,
                             const QDateTime& now = QDateTime::currentDateTime());

} // namespace kestrane
