/*
 * Turns failures into RemoteResult values with French messages for the user. ErrorOfCurl sorts
 * libcurl codes into RemoteError classes; Explanation gives each class its general sentence, and
 * CurlExplanation prefers a more specific one for a few codes. WithReply appends the server's
 * reply when it signals a problem. Failure serves errors the program finds itself, CurlFailure
 * those libcurl reports, keeping the raw code for the transcript.
 */
#include "remote/RemoteResult.h"

#include <curl/curl.h>

namespace kestrane {

namespace {

// One general sentence per class; None gives an empty text, to which WithReply then adds no reply.
// The return after the switch covers a value outside the enum.
QString Explanation(RemoteError error) {
    switch (error) {
    case RemoteError::None:
        return {};
    case RemoteError::Cancelled:
        return QStringLiteral("Opération annulée.");
    case RemoteError::HostNotFound:
        return QStringLiteral("Le nom du serveur est introuvable.");
    case RemoteError::CannotConnect:
        return QStringLiteral("Le serveur ne répond pas.");
    case RemoteError::LoginRefused:
        return QStringLiteral("Le serveur a refusé l'identifiant ou le mot de passe.");
    case RemoteError::NotFound:
        return QStringLiteral("Le fichier est introuvable sur le serveur.");
    case RemoteError::Refused:
        return QStringLiteral("Le serveur a refusé la commande.");
    case RemoteError::ConnectionLost:
        return QStringLiteral("La connexion avec le serveur a été coupée.");
    case RemoteError::TimedOut:
        return QStringLiteral("Le serveur ne répond plus (délai dépassé).");
    case RemoteError::LocalFile:
        return QStringLiteral("Le fichier local ne peut pas être lu ou écrit.");
    case RemoteError::UnsafeName:
        return QStringLiteral("Le nom contient un retour à la ligne ou un caractère nul.");
    case RemoteError::UnusableName:
        return QStringLiteral("Le nom contient un caractère de contrôle (tabulation, "
                              "échappement…) que le programme ne peut pas transmettre dans un "
                              "transfert : renommez-le d'abord.");
    case RemoteError::TooLarge:
        // ReadFileJob passes its own message for a file, so Failure keeps that one instead of this
        // folder text.
        return QStringLiteral("Le dossier est trop grand pour être lu.");
    case RemoteError::NotReplaced:
        return QStringLiteral("Le serveur n'a pas mis le fichier envoyé à sa place.");
    case RemoteError::TooManyFolders:
        return QStringLiteral("Le site compte trop de dossiers pour être lu.");
    case RemoteError::BadAddress:
        return QStringLiteral("L'adresse du serveur ou le chemin est invalide.");
    case RemoteError::Tls:
        return QStringLiteral("La connexion sécurisée (TLS) n'a pas pu être établie.");
    case RemoteError::HostKey:
        return QStringLiteral("La clé du serveur SSH n'est pas reconnue.");
    case RemoteError::Protocol:
        return QStringLiteral("Erreur de communication avec le serveur.");
    }
    return {};
}

// A few libcurl codes say more than their error's general text.
QString CurlExplanation(int code) {
    // These codes share a class with others in ErrorOfCurl but get their own text:
    // CURLE_UPLOAD_FAILED is classed Refused yet reads "Le serveur a refusé le fichier."
    switch (code) {
    case CURLE_UPLOAD_FAILED:
        return QStringLiteral("Le serveur a refusé le fichier.");
    case CURLE_REMOTE_ACCESS_DENIED:
        return QStringLiteral("Le serveur a refusé l'accès.");
    case CURLE_FTP_COULDNT_RETR_FILE:
        return QStringLiteral("Le serveur a refusé d'envoyer le fichier.");
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("Le transfert s'est arrêté avant la fin du fichier.");
    case CURLE_WRITE_ERROR:
        return QStringLiteral("Les données reçues n'ont pas pu être enregistrées.");
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("Le serveur refuse les connexions sécurisées (TLS) ; rien n'a été "
                              "envoyé en clair.");
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("Le certificat du serveur n'a pas pu être vérifié ; le mot de passe "
                              "n'a pas été envoyé.");
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("La négociation de la connexion sécurisée (TLS) a échoué ; le mot "
                              "de passe n'a pas été envoyé.");
    case CURLE_SSH:
        return QStringLiteral("La session SSH a échoué : la connexion a été coupée ou le serveur "
                              "a refusé l'opération.");
    // Any other code takes its class's general text; one that falls into Protocol also shows its
    // number, so code N reads "Erreur de communication avec le serveur (code N)."
    default: {
        const RemoteError error = ErrorOfCurl(code);
        if (error == RemoteError::Protocol)
            return QStringLiteral("Erreur de communication avec le serveur (code %1).").arg(code);
        return Explanation(error);
    }
    }
}

QString WithReply(QString text, const QString& serverReply) {
    const QString reply = serverReply.trimmed();
    // A reply that said all was well ("125 Data connection already open") explains nothing.
    const int replyCode = reply.left(3).toInt();
    // Traced: "550 No such file" gives 550 and is appended; "226 Transfer complete" gives 226 and
    // is left out; an empty explanation gets no reply at all.
    if (!text.isEmpty() && !reply.isEmpty() && (replyCode == 0 || replyCode >= 400))
        text += QStringLiteral("\nRéponse du serveur : ") + reply;
    return text;
}

} // namespace

// Only CURLE_OK gives None; any code not listed falls to Protocol, so an unknown code still counts
// as a failure.
RemoteError ErrorOfCurl(int code) {
    switch (code) {
    case CURLE_OK:
        return RemoteError::None;
    case CURLE_ABORTED_BY_CALLBACK:
        return RemoteError::Cancelled;
    case CURLE_COULDNT_RESOLVE_HOST:
        return RemoteError::HostNotFound;
    case CURLE_COULDNT_CONNECT:
        return RemoteError::CannotConnect;
    case CURLE_LOGIN_DENIED:
        return RemoteError::LoginRefused;
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return RemoteError::NotFound;
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_UPLOAD_FAILED:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_QUOTE_ERROR:
        return RemoteError::Refused;
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        return RemoteError::ConnectionLost;
    case CURLE_OPERATION_TIMEDOUT:
        return RemoteError::TimedOut;
    case CURLE_WRITE_ERROR:
    case CURLE_READ_ERROR:
        return RemoteError::LocalFile;
    case CURLE_URL_MALFORMAT:
        return RemoteError::BadAddress;
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_SHUTDOWN_FAILED:
        return RemoteError::Tls;
    default:
        return RemoteError::Protocol;
    }
}

// An empty message takes the class's general sentence; curlCode and reply stay 0.
RemoteResult Failure(RemoteError error, const QString& message) {
    RemoteResult result;
    result.error = error;
    result.message = message.isEmpty() ? Explanation(error) : message;
    return result;
}

// CurlFailure(CURLE_OK) yields error None with an empty message, so Ok() holds on that result.
RemoteResult CurlFailure(int curlCode, const QString& serverReply) {
    RemoteResult result;
    result.error = ErrorOfCurl(curlCode);
    result.curlCode = curlCode;
    result.message = WithReply(CurlExplanation(curlCode), serverReply);
    return result;
}

// Same reply rule as CurlFailure; for None the text stays empty whatever the reply.
QString FrenchErrorText(RemoteError error, const QString& serverReply) {
    return WithReply(Explanation(error), serverReply);
}

// A reply made only of spaces counts as none; a reply that is kept is returned untrimmed.
QString ConnectionFailureDetail(const QString& lastResponse, const QString& failure) {
    return lastResponse.trimmed().isEmpty() ? failure : lastResponse;
}

} // namespace kestrane
