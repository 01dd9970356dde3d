#pragma once

#include "profiles/ConnectionProfile.h"
#include "remote/RemoteProtocol.h"

#include <QString>
#include <QStringList>

namespace kestrane {

// What the profile editor holds when the user confirms it, as typed.
struct ProfileEditorFields {
    QString server;
    QString login;
    QString password; // the password held by the editor, never its decoy
    QString port;
    QString subdomain;
    QString publicAddress;
    bool fullPaths = false;
    QString description;
    QString timeZoneEntry; // text of the chosen zone entry; empty when none is chosen
    bool passive = true;
    RemoteProtocol protocol = RemoteProtocol::Ftp;
    QString keyFile;
    QString keyPassphrase;
    bool verifyAddresses = false;
    int connections = ConnectionProfile::kDefaultConnections; // at once for a run
    bool keyring = false; // the password to be kept in the desktop's keyring
};

// Writes the edited fields to the profile's section in one write of the file, trimmed, in the
// order the editor always used: server, login, password, port, subdomain, public address, full
// paths, description, time zone, transfer mode; then the protocol and the private key.
void SaveEditorFields(const QString& section, const ProfileEditorFields& fields);

// "Pas d'ajustement", then "GMT-12" to "GMT-1", then "GMT+0" to "GMT+13".
QStringList TimeZoneEntries();
// The entry for a profile's time-zone fields; -1 when the offset has no entry.
int TimeZoneEntryIndex(bool on, int offset);
// "(Heure locale: GMT+2)", "(Heure locale: GMT-5)".
QString LocalZoneCaption(int offsetHours);

} // namespace kestrane
