#include "profiles/PasswordGate.h"

#include "profiles/MotDePasseFrm.h"
#include "profiles/ProfileStore.h"
#include "secrets/PasswordVault.h"
#include "secrets/SessionPasswords.h"
#include "settings/Settings.h"
#include "ui/MessageBox.h"
#include "ui/WindowLife.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

namespace kestrane {

namespace {

const QString kTitle = QStringLiteral("Trousseau du système");

// Said once per run; `consequence` tells what became of the password at hand, if any.
void TellNoKeyring(QWidget* window, const QString& consequence = {}) {
    if (PasswordVault::FirstTimeWithoutKeyring())
        CenteredMessageBox(window,
                           QStringLiteral("Aucun trousseau du système n'est disponible sur ce "
                                          "bureau : Kestrane ne peut pas y garder ni y lire de "
                                          "mot de passe.") +
                               (consequence.isEmpty() ? QString() : u' ' + consequence),
                           MsgStyle::kInformation, kTitle);
}

// The windows waiting for the keyring's answer: a second request meanwhile is dropped.
QSet<const QWidget*>& Waiting() {
    static QSet<const QWidget*> waiting;
    return waiting;
}

// Asks the password; `offer`: the keyring box is shown, `ticked`: ticked at first.
void Ask(QWidget* window, const ConnectionProfile& profile, bool offer, bool ticked,
         const std::function<void()>& go) {
    OpenWindow(new MotDePasseFrm(AccountLabel(profile), offer, ticked, window), window,
               std::function<void(MotDePasseFrm&, int)>(
                   [window, profile, go](MotDePasseFrm& asked, int result) {
                       if (result != QDialog::Accepted)
                           return;
                       RememberForSession(AccountKey(profile), asked.Password());
                       // What the keyring says comes before the connection's windows.
                       if (asked.KeepInKeyring())
                           KeepInKeyring(window, profile.name, profile, asked.Password(), go);
                       else
                           go();
                   }));
}

} // namespace

void WithPassword(QWidget* window, const ConnectionProfile& profile, std::function<void()> go) {
    switch (NeedOf(profile)) {
    case PasswordNeed::Ready:
        go();
        return;
    case PasswordNeed::Ask:
        // A keyring password the server refused: the new one may go to the keyring.
        Ask(window, profile, true, profile.keyring, go);
        return;
    case PasswordNeed::FromKeyring:
        break;
    }
    if (Waiting().contains(window))
        return;
    Waiting().insert(window);
    QPointer<QWidget> alive(window);
    const auto answered = [alive, profile, go](PasswordVault::Outcome outcome,
                                               const QString& password, const QString& error) {
        if (!alive)
            return;
        Waiting().remove(alive);
        // Another profile chosen meanwhile: this answer is not for it.
        if (CurrentProfile().name != profile.name)
            return;
        if (outcome == PasswordVault::Outcome::Done && password.isEmpty())
            outcome = PasswordVault::Outcome::Missing;
        switch (outcome) {
        case PasswordVault::Outcome::Done:
            RememberForSession(AccountKey(profile), password);
            go();
            return;
        case PasswordVault::Outcome::Missing:
            // Removed from the keyring by hand, or a keyring that was reset: asked, with the
            // offer to keep it there again.
            Ask(alive, profile, true, true, go);
            return;
        case PasswordVault::Outcome::NoKeyring:
            TellNoKeyring(alive);
            Ask(alive, profile, false, false, go);
            return;
        case PasswordVault::Outcome::Failed:
            CenteredMessageBox(alive,
                               QStringLiteral("Le trousseau du système n'a pas donné le mot de "
                                              "passe :\n\n") +
                                   error,
                               MsgStyle::kExclamation, kTitle);
            Ask(alive, profile, false, false, go);
            return;
        }
    };
    PasswordVault::Read(AccountKey(profile), window, answered);
}

void ForgetRefusedPassword(const ConnectionProfile& profile) {
    if (profile.password.isEmpty())
        RefuseSessionPassword(AccountKey(profile));
}

void KeepInKeyring(QWidget* window, const QString& profileName, const ConnectionProfile& profile,
                   const QString& password, std::function<void()> done) {
    QPointer<QWidget> alive(window);
    PasswordVault::Write(
        AccountKey(profile), password, window,
        [alive, profileName, profile, password, done](PasswordVault::Outcome outcome,
                                                      const QString&, const QString& error) {
            // The profile in memory follows the file, so that a later save keeps this.
            ConnectionProfile* current =
                CurrentProfile().name == profileName ? &CurrentProfile() : nullptr;
            // Only now that the keyring holds it does the file let it go.
            const bool holds = outcome == PasswordVault::Outcome::Done;
            StoreKeyringHolds(profileName, holds);
            if (current) {
                current->keyring = holds;
                if (holds)
                    current->password.clear();
            }
            if (holds) {
                RememberForSession(AccountKey(profile), password);
            } else {
                // Where the password is now: still in the file (from the editor), or nowhere
                // (typed when asked).
                const QString kept =
                    ReadSetting(profileName, QStringLiteral("Password")).isEmpty()
                        ? QStringLiteral("Le mot de passe sera demandé à chaque lancement de "
                                         "Kestrane.")
                        : QStringLiteral("Le mot de passe reste dans le fichier des réglages, "
                                         "brouillé.");
                if (alive && outcome == PasswordVault::Outcome::NoKeyring)
                    TellNoKeyring(alive, kept);
                else if (alive)
                    CenteredMessageBox(alive,
                                       QStringLiteral("Le trousseau du système n'a pas gardé le "
                                                      "mot de passe :\n\n") +
                                           error + QStringLiteral("\n\n") + kept,
                                       MsgStyle::kExclamation, kTitle);
            }
            if (done)
                done();
        });
}

} // namespace kestrane
