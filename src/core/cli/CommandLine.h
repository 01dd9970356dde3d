#pragma once

#include <QString>
#include <QStringList>

namespace kestrane {

// What a start from a script asks for. Options are French and start with "--"; without any,
// the arguments are a path for the window.
enum class CliCommand { Window, Help, Version, ListProfiles, Send, Synchronise, Usage };

struct CliRequest {
    CliCommand command = CliCommand::Window;
    QString profile;
    QStringList paths; // files and folders to send
    QString folder;    // "--dossier": the remote folder instead of the profile's destination
    bool folderGiven = false;
    QString localFolder; // "--synchroniser LOCAL DISTANT"
    QString remoteFolder;
    bool deleteOnServer = false; // "--supprimer"
    bool simulation = false;     // "--simulation": the plan only
    QString error;               // for Usage: what is wrong, in French
};

// Exit statuses of the command line.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 2;      // a bad option, a missing file, an unknown profile
inline constexpr int kExitConnection = 3; // the server could not be reached or refused the login
inline constexpr int kExitTransfer = 4;   // a file could not be sent, or the run was stopped

// Reads the arguments (the program's name first).
CliRequest ParseCommandLine(const QStringList& arguments);
QString CliHelpText();

} // namespace kestrane
