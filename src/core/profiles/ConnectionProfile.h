#pragma once

#include "remote/RemoteProtocol.h"
#include "settings/StandardSection.h"

#include <QString>
#include <QStringList>

namespace kestrane {

// The profile that always exists; its section also holds every global option.
inline constexpr const auto& kStandardProfileName = kStandardSection;
inline QString StandardProfileName() {
    return StandardSection();
}

// A named set of connection parameters, stored as one section of the settings file.
struct ConnectionProfile {
    QString name;
    RemoteProtocol protocol = RemoteProtocol::Ftp; // "Protocole", none: FTP
    QString server;
    int port = 0; // 0: the protocol's usual port
    QString login;
    QString password; // plain in memory, scrambled in the file
    // "Trousseau": the password is kept in the desktop's keyring, and the file holds none.
    bool keyring = false;
    QString keyFile;       // "ClePrivee": a private key to log in with (SFTP); empty: none
    QString keyPassphrase; // "PhraseCle": its passphrase, scrambled like the password
    QString subdomain;
    QString publicAddress;
    bool fullPaths = false;
    QString destination;  // remote folder, "/"-separated
    QString description;  // may hold line breaks ("\n")
    int transferMode = 0; // 0 passive, 1 active
    bool timeZoneOn = true;
    int timeZoneOffset = 0;       // hours
    bool verifyAddresses = false; // "VerifierAdresses": ask the public addresses after a run
    // "Connexions": how many connections an upload run may open at once; none stored: the
    // default. One sends the files one after the other on a single connection.
    static constexpr int kDefaultConnections = 3;
    static constexpr int kMostConnections = 10;
    int connections = kDefaultConnections;

    bool IsPassive() const { return transferMode == 0; }
};

// The one in-memory profile that every connection takes its parameters from.
ConnectionProfile& CurrentProfile();

// "[sub] login@server", the bracket part only when there is a subdomain.
QString AccountLabel(const ConnectionProfile& profile);
QString AccountLabel();
// The account with its protocol, as the main window shows it: "[sub] login@server (FTPES)".
QString SiteLabel(const ConnectionProfile& profile);

// The description's line breaks are kept on one line as "~".
QString EscapeDescription(const QString& description);
QString UnescapeDescription(const QString& stored);

// "FuseauHoraire": "N/A" when the adjustment is off, else the offset.
QString EncodeTimeZone(bool on, int offset);
void DecodeTimeZone(const QString& stored, bool& on, int& offset);

// Why a new profile name is refused.
enum class ProfileNameCheck { Accepted, Forbidden, Exists };
// The name as the user typed it, with its first letter upper-cased.
QString CapitalizeFirst(const QString& name);
ProfileNameCheck CheckProfileName(const QString& name, const QStringList& existing);

} // namespace kestrane
