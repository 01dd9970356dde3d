/*
 * Turns the program's arguments into a CliRequest. Arguments with no "--" option mean a window
 * start; otherwise options are read left to right, each taking its values from the arguments that
 * follow, and the combination is checked once the scan ends. A problem comes back as a Usage
 * request carrying a French message; help and version end the scan at once.
 */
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
    // Drops the program's own name.
    const QStringList args = arguments.mid(1);
    // For example "kestrane a.txt b.txt" returns the default request, command Window, and the
    // paths are left to the window.
    if (std::none_of(args.cbegin(), args.cend(),
                     [](const QString& arg) { return arg.startsWith(QLatin1String("--")); }))
        return {}; // a path for the window
    CliRequest request;
    bool send = false;
    bool synchronise = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Takes the next argument unless there is none or it is itself an option, so "--profil
        // --envoyer x" is an error; a value can never begin with "--".
        const auto value = [&](QString& into) {
            if (i + 1 >= args.size() || args[i + 1].startsWith(QLatin1String("--")))
                return false;
            into = args[++i];
            return true;
        };
        // Help and version win over whatever follows, though an unknown option before them has
        // already returned a Usage error.
        if (arg == QLatin1String("--aide") || arg == QLatin1String("--help")) {
            request.command = CliCommand::Help;
            return request;
        }
        if (arg == QLatin1String("--version")) {
            request.command = CliCommand::Version;
            return request;
        }
        // The scan goes on, so a later bad option is still reported; once the scan ends, a listing
        // skips every other check, even if --envoyer was also given.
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
            // Takes every following argument up to the next option; a repeated --envoyer adds to
            // the same list, and the emptiness check looks at the whole list.
            while (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--")))
                request.paths.append(args[++i]);
            if (request.paths.isEmpty())
                return Usage(QStringLiteral("--envoyer attend un ou plusieurs fichiers ou "
                                            "dossiers."));
        } else if (arg == QLatin1String("--synchroniser")) {
            synchronise = true;
            // Two values, local folder first, then the remote one.
            if (!value(request.localFolder) || !value(request.remoteFolder))
                return Usage(QStringLiteral("--synchroniser attend un dossier local et un dossier "
                                            "du site."));
        } else if (arg == QLatin1String("--supprimer")) {
            request.deleteOnServer = true;
        } else if (arg == QLatin1String("--simulation")) {
            request.simulation = true;
        } else {
            return Usage(QStringLiteral("Option inconnue : %1").arg(arg));
        }
    }
    if (request.command == CliCommand::ListProfiles)
        return request;
    // Equal means both were given or neither.
    if (send == synchronise)
        return Usage(send ? QStringLiteral("--envoyer et --synchroniser ne vont pas ensemble.")
                          : QStringLiteral("Rien à faire : indiquez --envoyer, --synchroniser, "
                                           "--liste-profils, --aide ou --version."));
    if ((request.deleteOnServer || request.simulation) && !synchronise)
        return Usage(QStringLiteral("--supprimer et --simulation vont avec --synchroniser."));
    if (request.profile.isEmpty())
        return Usage(QStringLiteral("Indiquez le profil à utiliser avec --profil NOM."));
    request.command = send ? CliCommand::Send : CliCommand::Synchronise;
    return request;
}

// The exit codes stated at the end must match the kExit constants of the header.
QString CliHelpText() {
    return QStringLiteral(
        "Utilisation :\n"
        "  kestrane [FICHIER...]                   ouvre la fenêtre (avec ces fichiers)\n"
        "  kestrane --profil NOM --envoyer CHEMIN... [--dossier /distant]\n"
        "                                          envoie des fichiers et des dossiers\n"
        "  kestrane --profil NOM --synchroniser LOCAL DISTANT [--supprimer] [--simulation]\n"
        "                                          envoie ce qui est nouveau ou modifié ;\n"
        "                                          --supprimer efface du site les fichiers\n"
        "                                          absents en local, --simulation montre\n"
        "                                          seulement ce qui serait fait\n"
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
