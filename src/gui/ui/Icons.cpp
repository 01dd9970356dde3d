#include "ui/Icons.h"

#include <QFile>
#include <QPixmap>
#include <array>

// Outside any namespace, as Qt's resource initialisation requires; the resources live in a
// static library, so nothing else would pull them into the program.
static void LoadIconResources() {
    Q_INIT_RESOURCE(icons);
}

namespace kestrane {

namespace {

// The file each picture is made from, indexed by Picture.
constexpr std::array<const char*, kPictureCount> kFiles = {
    "system-users",              // ChangeProfile
    "list-add",                  // AddProfile
    "list-remove",               // DeleteProfile
    "accessories-text-editor",   // RenameProfile
    "preferences-system",        // EditConnection
    "folder-remote",             // BrowseQuick
    "view-refresh",              // BrowseFull
    "folder-open",               // ChooseDestination
    "document-open",             // SelectFiles
    "edit-clear",                // ClearList
    "edit-paste",                // CopyAddresses: a clipboard
    "x-office-calendar",         // Journal: a dated record
    "help-browser",              // About
    "document-send",             // Send
    "system-log-out",            // Close
    "process-stop",              // Cancel
    "go-down",                   // Show
    "go-up",                     // Hide
    "software-update-available", // UpdateAvailable
    "go-up",                     // Sending
    "dialog-error",              // SendFailed
    "emblem-ok",                 // Sent
    "go-up",                     // UploadStarted
    "process-stop",              // Cancelled
    "folder-new",                // FolderAdded
    "folder-delete",             // FolderDeleted
    "accessories-text-editor",   // Renamed
    "edit-delete",               // FileDeleted
    "folder-move",               // FolderMoved
    "document-move",             // FileMoved
    "go-down",                   // SortMarker
    "network-workgroup",         // Connections
    "network-server",            // Profile
    "emblem-ok",                 // TestSucceeded
    "dialog-error",              // TestFailed
    "dialog-information",        // Information
    "edit-cut",                  // Cut
    "edit-copy",                 // Copy
    "edit-paste",                // Paste
    "folder-remote",             // TopFolder
    "folder",                    // Folder
    "blank-document",            // AnyFile
    "application-x-executable",  // Program
    "package-x-generic",         // ZipArchive
    "x-office-document",         // WordDocument
    "text-html",                 // WebPage
    "database",                  // Database
    "pdf-document",              // PdfDocument
    "x-office-spreadsheet",      // Spreadsheet
    "text-x-generic",            // TextFile
    "image-x-generic",           // Image
    "archive-other",             // OtherArchive
    "audio-x-generic",           // Sound
    "folder-new",                // AddFolder
    "folder-delete",             // DeleteFolder
    "folder-rename",             // RenameFolder
    "folder-move",               // MoveFolder
    "utilities-system-monitor",  // FolderStatistics
    "edit-delete",               // DeleteFiles
    "document-rename",           // RenameFile
    "document-move",             // MoveFiles
    "document-save",             // DownloadFile
    "internet-web-browser",      // PublicDownload
    "edit-find",                 // ViewFile
    "accessories-text-editor",   // EditFile
    "edit-paste",                // CopyFileAddresses
    "folder-web",                // DefineSubdomain
    "text-html",                 // IndexPage
    "document-save-as",          // SaveAs
    "kestrane",                  // Kestrane
};

QIcon Load(const char* file) {
    static const bool loaded = (LoadIconResources(), true);
    (void)loaded;
    QIcon icon;
    for (const int size : {16, 32, 64}) {
        const QString path = QStringLiteral(":/icons/%1/%2.png").arg(size).arg(QLatin1String(file));
        if (QFile::exists(path))
            icon.addFile(path, QSize(size, size));
    }
    return icon;
}

} // namespace

QIcon ProgramIcon(Picture picture) {
    return Load(kFiles[static_cast<std::size_t>(picture)]);
}

QIcon BlankIcon() {
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

QIcon SiteCategoryIcon(int category) {
    if (category < 1 || category > 14)
        return QIcon();
    return ProgramIcon(static_cast<Picture>(static_cast<int>(Picture::TopFolder) + category - 1));
}

} // namespace kestrane
