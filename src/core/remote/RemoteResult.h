#pragma once

#include "remote/PeerIdentity.h"

#include <QMetaType>
#include <QString>

// What became of an operation on the server, whatever the protocol.
namespace kestrane {

enum class RemoteError {
    None,
    Cancelled,      // the user stopped it
    HostNotFound,   // the server's name is unknown
    CannotConnect,  // nobody answers at that address and port
    LoginRefused,   // wrong login, password or key
    NotFound,       // no such file or folder
    Refused,        // the server refused the command (rights, a name in use...)
    ConnectionLost, // the connection dropped or the server sent nonsense
    TimedOut,       // the server stopped answering or moving data
    LocalFile,      // the local file could not be read or written
    UnsafeName,     // a name holding CR, LF or NUL: nothing was sent
    UnusableName,   // a control character, which no address may hold: nothing was sent
    TooLarge,       // a listing or a file beyond what is read
    NotReplaced,    // sent, but the server would not put it in place
    TooManyFolders, // a site beyond what a full read takes
    BadAddress,     // the server's address or port cannot be used
    Tls,            // the secure connection could not be made or trusted
    HostKey,        // the SSH host key is unknown, changed or refused
    Protocol,       // anything else the server or the library reported
};

struct RemoteResult {
    RemoteError error = RemoteError::None;
    int curlCode = 0;  // libcurl's code, when the failure came from it (for the transcript)
    int reply = 0;     // the server's reply code to the command, when it gave one (FTP)
    QString message;   // French, for the user
    PeerIdentity peer; // a secure server's identity that was refused (Tls, HostKey)

    bool Ok() const { return error == RemoteError::None; }
};

// A failure of our own, with its French explanation.
RemoteResult Failure(RemoteError error, const QString& message = {});
// What a libcurl code means for the program, and its result with the explanation; the server's
// reply, when there is one, follows it.
RemoteError ErrorOfCurl(int curlCode);
RemoteResult CurlFailure(int curlCode, const QString& serverReply = {});

// What an error means, in French, for messages and the journal. The server's reply, when
// there is one, follows the explanation.
QString FrenchErrorText(RemoteError error, const QString& serverReply = {});

// What follows "Connection au site impossible:" in a message: the server's last reply, or, when
// no server answered (refused, unknown host, timed out), what went wrong in French.
QString ConnectionFailureDetail(const QString& lastResponse, const QString& failure);

} // namespace kestrane

Q_DECLARE_METATYPE(kestrane::RemoteResult)
