/*
 * Turns a connection stopped on a TLS certificate or an SSH host key into a question, then records
 * the person's answer. AskTrust picks one of three texts: a changed identity, an unknown host key,
 * or a certificate the system cannot vouch for. It appends the identity's details and asks with
 * the trust buttons, with Cancel as the default. Yes pins the identity for good and falls back to
 * this run when saving fails. No trusts it for this run only. Anything else returns false, so the
 * caller does not connect again.
 */
#include "ui/TrustQuestion.h"

#include "remote/TrustStore.h"
#include "ui/MessageBox.h"

namespace kestrane {

bool IsTrustQuestion(const RemoteResult& result) {
    // A stop with an empty peer leaves nothing to show or pin, so it is not offered as a question.
    return (result.error == RemoteError::Tls || result.error == RemoteError::HostKey) &&
           !result.peer.IsEmpty();
}

bool AskTrust(QWidget* owner, const RemoteSettings& settings, const RemoteResult& result) {
    if (!IsTrustQuestion(result))
        return false;
    const PeerIdentity& peer = result.peer;
    const int port = PortOf(settings);
    // The host, a colon and the port: the same host and port are handed to every trust call below.
    const QString server = settings.host + QLatin1Char(':') + QString::number(port);
    const bool hostKey = peer.IsHostKey();
    QString text;
    // A changed identity is warned about first, whichever kind it is.
    if (peer.changed)
        text = (hostKey ? QStringLiteral("ATTENTION : la clé d'hôte SSH du serveur « %1 » n'est "
                                         "plus celle à laquelle vous avez fait confiance. "
                                         "Quelqu'un intercepte peut-être la connexion ; votre "
                                         "hébergeur a peut-être simplement changé de clé.")
                        : QStringLiteral("ATTENTION : le certificat du serveur « %1 » n'est plus "
                                         "celui auquel vous avez fait confiance. Quelqu'un "
                                         "intercepte peut-être la connexion ; votre hébergeur a "
                                         "peut-être simplement changé de certificat."))
                   .arg(server);
    else if (hostKey)
        text = QStringLiteral("Le serveur « %1 » présente une clé d'hôte SSH que Kestrane ne "
                              "connaît pas encore.")
                   .arg(server);
    else
        text = QStringLiteral("Le serveur « %1 » présente un certificat que le système ne peut "
                              "pas garantir : %2.")
                   .arg(server, peer.problem);
    text += QStringLiteral("\n\n") + IdentityDetails(peer) +
            QStringLiteral("\n\nFaites-lui confiance seulement si votre hébergeur vous a donné "
                           "cette empreinte. Aucun mot de passe n'a été envoyé.");
    // Yes/No/Cancel with a warning icon. Cancel is the third button and the default, so both Enter
    // and Esc refuse.
    const int answer = CenteredMessageBox(owner, text,
                                          MsgStyle::kYesNoCancel | MsgStyle::kExclamation |
                                              MsgStyle::kDefaultButton3 | MsgStyle::kTrustButtons,
                                          QStringLiteral("Connexion sécurisée"));
    if (answer == MsgResult::kYes) {
        QString error;
        // Host keys and certificates are pinned by different calls, and either one fills `error`
        // when it fails.
        const bool kept = hostKey ? TrustHostKeyForGood(settings.host, port, peer, &error)
                                  : TrustForGood(settings.host, port, peer.fingerprint, &error);
        if (!kept) {
            // Trusted for this run all the same: the person decided.
            TrustForThisRun(settings.host, port, peer.fingerprint);
            CenteredMessageBox(owner,
                               QStringLiteral("La confiance accordée n'a pas pu être "
                                              "enregistrée ; elle vaut jusqu'à la fermeture du "
                                              "programme.\n\n") +
                                   error,
                               MsgStyle::kExclamation, QStringLiteral("Connexion sécurisée"));
        }
        // Also true when saving failed, since this run trusts the identity anyway.
        return true;
    }
    if (answer == MsgResult::kNo) {
        TrustForThisRun(settings.host, port, peer.fingerprint);
        return true;
    }
    // Cancel, Esc or the close box.
    return false;
}

} // namespace kestrane
