/*
 * Turns engine error numbers, which are libcurl codes and the program's own FtpError values, into
 * French explanations. When the server's reply signals a failure, that reply is appended to the
 * explanation. A second helper picks between the server's last reply and a given failure text.
 */
#include "ftp/FtpErrors.h"

#include "ftp/FtpSession.h"

#include <curl/curl.h>

namespace kestrane {

namespace {

// An empty text for CURLE_OK tells FrenchErrorText that nothing failed; send, receive and
// empty-reply errors share one text.
QString Explanation(int code) {
    switch (code) {
    case CURLE_OK:
        return QString();
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("Le nom du serveur est introuvable.");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Le serveur ne répond pas.");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("Le serveur a refusé l'identifiant ou le mot de passe.");
    case CURLE_REMOTE_ACCESS_DENIED:
        return QStringLiteral("Le serveur a refusé l'accès.");
    case CURLE_UPLOAD_FAILED:
        return QStringLiteral("Le serveur a refusé le fichier.");
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return QStringLiteral("Le fichier est introuvable sur le serveur.");
    case CURLE_FTP_COULDNT_RETR_FILE:
        return QStringLiteral("Le serveur a refusé d'envoyer le fichier.");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("Le serveur ne répond plus (délai dépassé).");
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("Opération annulée.");
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("Le transfert s'est arrêté avant la fin du fichier.");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return QStringLiteral("La connexion avec le serveur a été coupée.");
    case CURLE_WRITE_ERROR:
        return QStringLiteral("Les données reçues n'ont pas pu être enregistrées.");
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("L'adresse du serveur ou le chemin est invalide.");
    // The FtpError values share this switch with the libcurl codes, so a value equal to any listed
    // CURLE code would not compile.
    case FtpError::kCommandRefused:
        return QStringLiteral("Le serveur a refusé la commande.");
    case FtpError::kLocalFile:
        return QStringLiteral("Le fichier local ne peut pas être lu ou écrit.");
    case FtpError::kNotConnected:
        return QStringLiteral("Pas de connexion au serveur.");
    case FtpError::kUnsafeName:
        return QStringLiteral("Le nom contient un retour à la ligne ou un caractère nul.");
    case FtpError::kUnusableName:
        return QStringLiteral("Le nom contient un caractère de contrôle (tabulation, "
                              "échappement…) que le programme ne peut pas transmettre dans un "
                              "transfert : renommez-le d'abord.");
    case FtpError::kListingTooLarge:
        return QStringLiteral("Le dossier est trop grand pour être lu.");
    case FtpError::kNotReplaced:
        return QStringLiteral("Le serveur n'a pas mis le fichier envoyé à sa place.");
    default:
        // An unlisted code shows its number, for example 99 gives "(code 99)".
        return QStringLiteral("Erreur de communication avec le serveur (code %1).").arg(code);
    }
}

} // namespace

QString FrenchErrorText(int code, const QString& serverReply) {
    QString text = Explanation(code);
    const QString reply = serverReply.trimmed();
    // A reply that said all was well ("125 Data connection already open") explains nothing.
    const int replyCode = reply.left(3).toInt();
    // For example, "  550 No such file " trims to a reply whose first three characters give 550,
    // so it is appended. "125 …" gives 125 and is dropped. A reply without a leading number gives
    // 0 and is kept. On success the text is empty, so no reply is ever appended.
    if (!text.isEmpty() && !reply.isEmpty() && (replyCode == 0 || replyCode >= 400))
        text += QStringLiteral("\nRéponse du serveur : ") + reply;
    return text;
}

QString ConnectionFailureDetail(const QString& lastResponse, const QString& failure) {
    // A reply of only spaces counts as empty, but a reply that is kept is returned untrimmed.
    return lastResponse.trimmed().isEmpty() ? failure : lastResponse;
}

} // namespace kestrane
