#include "cli/CommandLine.h"

namespace kestrane {

namespace {

CliRequest Usage(const QString& why) {
    CliRequest request;
    request.command = CliCommand::Usage;
    request.error = why;
    return request;
}

} // namespace

CliRequest ParseCommandLine(const QStringList& arguments) {
    const QStringList args = arguments.mid(1);
    if (std::none_of(args.cbegin(), args.cend(),
                     [](const QString& arg) { return arg.startsWith(QLatin1String("--")); }))
        return {}; // a path for the window
    CliRequest request;
    bool send = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const auto value = [&](QString& into) {
            if (i + 1 >= args.size() || args[i + 1].startsWith(QLatin1String("--")))
                return false;
            into = args[++i];
            return true;
        };
        if (arg == QLatin1String("--aide") || arg == QLatin1String("--help")) {
            request.command = CliCommand::Help;
            return request;
        }
        if (arg == QLatin1String("--version")) {
            request.command = CliCommand::Version;
            return request;
        }
        if (arg == QLatin1String("--liste-profils")) {
            request.command = CliCommand::ListProfiles;
        } else if (arg == QLatin1String("--profil")) {
            if (!value(request.profile))
                return Usage(QStringLiteral("--profil attend le nom d'un profil."));
        } else if (arg == QLatin1String("--dossier")) {
            if (!value(request.folder))
                return Usage(QStringLiteral("--dossier attend un dossier du site."));
            request.folderGiven = true;
        } else if (arg == QLatin1String("--envoyer")) {
            send = true;
            while (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--")))
                request.paths.append(args[++i]);
            if (request.paths.isEmpty())
                return Usage(QStringLiteral("--envoyer attend un ou plusieurs fichiers ou "
                                            "dossiers."));
        } else {
            return Usage(QStringLiteral("Option inconnue : %1").arg(arg));
        }
    }
    if (request.command == CliCommand::ListProfiles)
        return request;
    if (!send)
        return Usage(QStringLiteral("Rien à faire : indiquez --envoyer, --liste-profils, --aide "
                                    "ou --version."));
    if (request.profile.isEmpty())
        return Usage(QStringLiteral("Indiquez le profil à utiliser avec --profil NOM."));
    request.command = CliCommand::Send;
    return request;
}

QString CliHelpText() {
    return QStringLiteral(
        "Utilisation :\n"
        "  kestrane [FICHIER]                      ouvre la fenêtre (avec ce fichier)\n"
        "  kestrane --profil NOM --envoyer CHEMIN... [--dossier /distant]\n"
        "                                          envoie des fichiers et des dossiers\n"
        "  kestrane --liste-profils                nomme les profils de connexion\n"
        "  kestrane --aide                         affiche cette aide\n"
        "  kestrane --version                      affiche la version\n"
        "\n"
        "Sans fenêtre : le mot de passe vient du profil, le journal est tenu comme depuis la\n"
        "fenêtre. Un dossier est envoyé avec les fichiers qu'il contient, dans un dossier du\n"
        "même nom sur le site.\n"
        "\n"
        "Codes de sortie : 0 réussite, 2 erreur d'utilisation (option, fichier, profil),\n"
        "3 connexion ou identification impossible, 4 envoi échoué ou interrompu.\n");
}

} // namespace kestrane
