#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// GNOME's keyring in a D-Bus session of its own, for the test process alone: its own bus, its
// own keyring files in a temporary folder, unlocked with a password given on its standard
// input, both stopped with the object. Start it before the application object: the session bus
// is chosen once, at first use, and an application may use it as it starts.
class TestKeyring {
public:
    TestKeyring() = default;
    ~TestKeyring();
    TestKeyring(const TestKeyring&) = delete;
    TestKeyring& operator=(const TestKeyring&) = delete;

    // False with the reason when a piece is missing or does not start.
    bool Start(QString* error);

    // What the keyring holds for the program's service and `account`, read with secret-tool
    // (libsecret), not through the program; empty when nothing.
    QString Lookup(const QString& account) const;
    // Takes the entry away, as a person would in the keyring manager.
    bool Clear(const QString& account) const;

private:
    QTemporaryDir m_home;
    qint64 m_busPid = 0;
    std::unique_ptr<QProcess> m_daemon;
    QString m_address;

    QProcessEnvironment Environment() const;
    bool SecretTool(const QString& verb, const QString& account, QString* out) const;
};
