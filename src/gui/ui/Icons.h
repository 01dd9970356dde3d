#pragma once

#include <QIcon>

namespace kestrane {

// Every picture the windows show, by what it stands for. The pictures come from the program's
// own resources, so the program looks the same on every desktop.
enum class Picture {
    // The main window's commands and states.
    ChangeProfile,
    AddProfile,
    DeleteProfile,
    RenameProfile,
    EditConnection,
    BrowseQuick,
    BrowseFull,
    ChooseDestination,
    SelectFiles,
    ClearList,
    CopyAddresses,
    Journal,
    About,
    Send,
    Close,
    Cancel,
    Show, // unfolds a panel
    Hide, // folds it back
    UpdateAvailable,
    // A row of the send list.
    Sending,
    SendFailed,
    Sent,
    // The journal's actions and its sort marker.
    UploadStarted,
    Cancelled,
    FolderAdded,
    FolderDeleted,
    Renamed,
    FileDeleted,
    FolderMoved,
    FileMoved,
    SortMarker,
    // Profiles and the connection test.
    Connections,
    Profile,
    TestSucceeded,
    TestFailed,
    Information,
    // Text editing.
    Cut,
    Copy,
    Paste,
    // The site: its folders and its file categories.
    TopFolder,
    Folder,
    AnyFile,
    Program,
    ZipArchive,
    WordDocument,
    WebPage,
    Database,
    PdfDocument,
    Spreadsheet,
    TextFile,
    Image,
    OtherArchive,
    Sound,
    // The site browser's commands.
    AddFolder,
    DeleteFolder,
    RenameFolder,
    MoveFolder,
    FolderStatistics,
    DeleteFiles,
    RenameFile,
    MoveFiles,
    DownloadFile,
    PublicDownload,
    ViewFile,
    EditFile,
    CopyFileAddresses,
    DefineSubdomain,
    IndexPage,
    // The transfer windows.
    SaveAs,
    // The program itself.
    Kestrane,
};

inline constexpr int kPictureCount = static_cast<int>(Picture::Kestrane) + 1;

// The picture for a role, with every size the program holds (16 and 32 pixels, more for its
// own icon) so that Qt picks the sharpest.
QIcon ProgramIcon(Picture picture);

// A transparent picture, for rows without one, so that their text lines up with the others.
QIcon BlankIcon();

// The picture of a file category of the site browser, by its index 1 to 14 (1 top folder,
// 2 folder, 3 any other file ... 14 sound); a null icon outside that range.
QIcon SiteCategoryIcon(int category);

} // namespace kestrane
