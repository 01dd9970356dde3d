#include "secrets/PasswordVault.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <atomic>
#include <qt6keychain/keychain.h>

namespace kestrane {

namespace {

// The service the entries are filed under, as a keyring manager shows them.
const QString kService = QStringLiteral("Kestrane");

PasswordVault::Outcome OutcomeOf(QKeychain::Error error) {
    switch (error) {
    case QKeychain::NoError:
        return PasswordVault::Outcome::Done;
    case QKeychain::EntryNotFound:
        return PasswordVault::Outcome::Missing;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return PasswordVault::Outcome::NoKeyring;
    default:
        return PasswordVault::Outcome::Failed;
    }
}

// Whether the session has a keyring to talk to: the Secret Service (GNOME's keyring, KDE's
// wallet from Plasma 6, KeePassXC...) running or startable on demand, or KDE's older wallet.
// Without one, QtKeychain's errors say nothing a person can use.
bool KeyringReachable() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusConnectionInterface* names = bus.interface();
    for (const QString& service :
         {QStringLiteral("org.freedesktop.secrets"), QStringLiteral("org.kde.kwalletd6"),
          QStringLiteral("org.kde.kwalletd5")}) {
        if (names->isServiceRegistered(service))
            return true;
    }
    return names->activatableServiceNames().value().contains(
        QStringLiteral("org.freedesktop.secrets"));
}

// Starts `job` and answers once it ends. Never the file fallback of QtKeychain: a password
// the keyring cannot hold stays scrambled in the settings file, where the user knows it is.
void Run(QKeychain::Job* job, const QString& account, QObject* context,
         const PasswordVault::Answer& answer) {
    if (!KeyringReachable()) {
        delete job;
        // Answered later all the same, as callers expect.
        QMetaObject::invokeMethod(
            context, [answer] { answer(PasswordVault::Outcome::NoKeyring, {}, {}); },
            Qt::QueuedConnection);
        return;
    }
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(account);
    QObject::connect(job, &QKeychain::Job::finished, context, [answer](QKeychain::Job* ended) {
        const PasswordVault::Outcome outcome = OutcomeOf(ended->error());
        QString password;
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(ended))
            password = read->textData();
        answer(outcome, password,
               outcome == PasswordVault::Outcome::Done ? QString() : ended->errorString());
    });
    job->start();
}

} // namespace

void PasswordVault::Read(const QString& account, QObject* context, Answer answer) {
    Run(new QKeychain::ReadPasswordJob(kService), account, context, answer);
}

void PasswordVault::Write(const QString& account, const QString& password, QObject* context,
                          Answer answer) {
    auto* job = new QKeychain::WritePasswordJob(kService);
    job->setTextData(password);
    Run(job, account, context, answer);
}

void PasswordVault::Remove(const QString& account, QObject* context, Answer answer) {
    Run(new QKeychain::DeletePasswordJob(kService), account, context, answer);
}

bool PasswordVault::FirstTimeWithoutKeyring() {
    static std::atomic<bool> told{false};
    return !told.exchange(true);
}

} // namespace kestrane
