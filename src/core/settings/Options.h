#pragma once

#include <QString>

// The program's global options, kept in the standard profile's section of the settings file.
// Windows read and write them by name here, never by key and "-1" of their own.
namespace kestrane {

enum class Option {
    AvantPlan,       // the main window stays above the others
    MaskPref,        // the main window's preferences panel is hidden
    AutoFtp,         // files are sent as soon as they are listed
    AutoCorrect,     // file names are corrected as they are sent
    AutoClose,       // the program closes after a complete send
    CopyClip,        // state of the option box about the clipboard
    CryptagePW,      // every stored password is in scrambled form
    InfoBulles,      // balloon help in the profile editor
    AffDetailProfil, // the profile chooser shows its details panel
    AutoCloseDL,     // the download window closes when the download ends
};

// Texts set in the settings file by whoever installs the program, read by the windows.
enum class TextOption {
    ProgramWebAddress, // "ProgramWebAddress": the program's web site, in the about box
    ProgramEmail,      // "ProgramEmail": its contact address
    IndexImageBase,    // "IndexImageBase": where the index page takes its pictures from
    UpdateCheckDate,   // "GetMajDate": the day of the last complete update check
};
QString ReadTextOption(TextOption option);

enum class FolderOption {
    Upload,   // "DossierUL": the folder last used to pick files to send
    Download, // "DossierDL": the folder last used for downloads
};

inline constexpr int kOptionCount = static_cast<int>(Option::AutoCloseDL) + 1;

// The options as a window keeps them between reads: read at once, changed one by one (each
// change is written to the file by WriteOption).
class OptionValues {
public:
    static OptionValues Read();
    bool Get(Option option) const { return m_values[static_cast<int>(option)]; }
    void Set(Option option, bool value) { m_values[static_cast<int>(option)] = value; }

private:
    bool m_values[kOptionCount] = {};
};

// The key of an option in the settings file.
QString OptionKey(Option option);
QString OptionKey(FolderOption option);

bool ReadOption(Option option);
void WriteOption(Option option, bool value);

// "DebitStd": the last measured transfer rate in bytes a second; 0 when none.
qint64 ReadStandardRate();
void WriteStandardRate(qint64 bytesPerSecond);

// The stored folder; empty when none is stored.
QString ReadFolderOption(FolderOption option);
void WriteFolderOption(FolderOption option, const QString& folder);

} // namespace kestrane
