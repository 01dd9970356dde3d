#pragma once

#include "profiles/ConnectionProfile.h"

#include <functional>

class QWidget;

namespace kestrane {

// Runs `go` once the profile can log in: at once when its password is at hand, after reading it
// from the desktop's keyring, or after asking the user (masked, once per run of the program).
// Nothing runs when the user cancels. Never waits in a nested event loop.
void WithPassword(QWidget* window, const ConnectionProfile& profile, std::function<void()> go);

// After a refused login: the password read or typed for this run is not tried again.
void ForgetRefusedPassword(const ConnectionProfile& profile);

// Puts `password` in the keyring for the profile's account. Once the keyring holds it, the
// profile's section keeps no password and says the keyring has it; a desktop without a
// keyring is told once, and the password stays scrambled in the file. `done` runs at the end,
// whatever happened.
void KeepInKeyring(QWidget* window, const QString& profileName, const ConnectionProfile& profile,
                   const QString& password, std::function<void()> done = {});

} // namespace kestrane
