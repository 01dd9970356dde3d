#pragma once

#include "profiles/ConnectionProfile.h"

#include <QString>

namespace kestrane {

// The passwords that are not in the settings file: read from the keyring or typed when asked,
// kept in memory for this run of the program only, by account, so that two profiles of one
// account share them and nothing else ever writes them to a file.
QString AccountKey(const ConnectionProfile& profile);
QString SessionPassword(const QString& account);
void RememberForSession(const QString& account, const QString& password);
void ForgetSessionPassword(const QString& account);
// After a refused login: the password is forgotten, and the keyring's is not tried again in
// this run (the user is asked, and may put the new one in the keyring).
void RefuseSessionPassword(const QString& account);
bool WasRefused(const QString& account);

// What a connection with the profile needs before it starts.
enum class PasswordNeed {
    Ready,       // in the settings file, in memory already, or an SSH key logs in instead
    FromKeyring, // stored in the desktop's keyring, not read yet
    Ask,         // kept nowhere: the user is asked (once per run of the program)
};
PasswordNeed NeedOf(const ConnectionProfile& profile);

} // namespace kestrane
