#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace kestrane {

// The desktop's keyring (the Secret Service: GNOME's keyring, KDE's wallet...), where a
// profile's password may be kept instead of the settings file. Each call answers later, on the
// event loop of the thread that made it, through `answer` (dropped if `context` is gone first).
class PasswordVault {
public:
    enum class Outcome {
        Done,      // read, stored or removed
        Missing,   // no password stored for this account
        NoKeyring, // this desktop has no keyring the program can reach
        Failed,    // refused (a locked keyring the user would not open) or broken
    };
    using Answer =
        std::function<void(Outcome outcome, const QString& password, const QString& error)>;

    static void Read(const QString& account, QObject* context, Answer answer);
    static void Write(const QString& account, const QString& password, QObject* context,
                      Answer answer);
    static void Remove(const QString& account, QObject* context, Answer answer);

    // Tells the absence of a keyring once per run of the program: true the first time.
    static bool FirstTimeWithoutKeyring();
};

} // namespace kestrane
