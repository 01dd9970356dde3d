/*
 * Carries out a command-line request without a window. RunCommandLine dispatches on the parsed
 * command; sending and synchronising each check that the settings file reads, find the profile,
 * make sure a password is at hand, then drive the network work through one FtpControl. Each wait
 * (the keyring reply, an upload, a single task) enters QCoreApplication::exec and is ended by
 * QCoreApplication::exit from a callback, so the steps run one after another on the calling
 * thread. Errors and progress go to standard error through one shared stream; help, version,
 * profile names and the synchronisation plan go to standard output.
 */
#include "cli/CliRun.h"

#include "app/Version.h"
#include "journal/ActivityLog.h"
#include "profiles/ProfileStore.h"
#include "remote/FtpControl.h"
#include "remote/RemoteNames.h"
#include "secrets/PasswordVault.h"
#include "secrets/SessionPasswords.h"
#include "send/FolderFiles.h"
#include "send/UploadJob.h"
#include "send/UploadRules.h"
#include "settings/Settings.h"
#include "site/SiteChanges.h"
#include "sync/SyncRun.h"
#include "text/PathHelpers.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <memory>
#include <unistd.h>

namespace kestrane {

namespace {

// Written by the SIGINT and SIGTERM handlers and polled by a timer in RunUpload; atomic because a
// handler may set it while the event loop reads it.
std::atomic<bool> g_interrupted{false};

// One stream on standard error for the whole run, shared by every function here; each writer
// flushes it after its message.
QTextStream& Err() {
    static QTextStream err(stderr);
    return err;
}

// Prints the reason with a pointer to the help option and returns kExitUsage (2), the status of
// every problem found before the network is touched.
int UsageError(const QString& why) {
    Err() << "kestrane : " << why << "\nEssayez « kestrane --aide ».\n";
    Err().flush();
    return kExitUsage;
}

// The profile of that name (its letter case aside when no name matches exactly); false when
// there is none.
bool FindProfile(const QString& name, ConnectionProfile& profile) {
    const QStringList names = ListProfileNames();
    // An exact match wins; otherwise the first name in list order that matches ignoring case, so
    // with profiles "Site" and "site" listed in that order, asking for "SITE" picks "Site".
    QString found = names.contains(name) ? name : QString();
    for (const QString& candidate : names) {
        if (found.isEmpty() && candidate.compare(name, Qt::CaseInsensitive) == 0)
            found = candidate;
    }
    if (found.isEmpty())
        return false;
    // Passwords still plain in a file the window never opened (written by hand, say) are
    // scrambled first, as the window's start does: read otherwise, they would be taken for
    // scrambled ones.
    ConvertStoredPasswordsOnce();
    profile.name = found;
    LoadProfile(profile);
    return true;
}

// One minute for the keyring to answer before the command gives up.
constexpr int kKeyringWaitMs = 60000;

// A password kept out of the settings file is read from the keyring; a script has nobody to
// ask. 0 when the profile can log in, else the exit status, told on standard error.
int FetchPassword(const ConnectionProfile& profile) {
    const PasswordNeed need = NeedOf(profile);
    if (need == PasswordNeed::Ready)
        return kExitOk;
    // The default reason: kept for a need other than Ready or FromKeyring, and reported unchanged
    // if the keyring path ends without the profile becoming Ready and without a callback or
    // timeout having replaced it.
    QString why = QStringLiteral("Le profil « %1 » ne garde pas de mot de passe et une commande "
                                 "sans fenêtre ne peut pas le demander.")
                      .arg(profile.name);
    if (need == PasswordNeed::FromKeyring) {
        // Waited for in the application's loop, as every task of the command line is.
        QObject context;
        PasswordVault::Read(
            AccountKey(profile), &context,
            [&](PasswordVault::Outcome outcome, const QString& password, const QString& error) {
                // A successful read of an empty password falls through to the last branch and is
                // reported as a missing password.
                if (outcome == PasswordVault::Outcome::Done && !password.isEmpty())
                    RememberForSession(AccountKey(profile), password);
                else if (outcome == PasswordVault::Outcome::NoKeyring)
                    why = QStringLiteral("Aucun trousseau du système n'est disponible pour lire "
                                         "le mot de passe du profil « %1 ».")
                              .arg(profile.name);
                else if (outcome == PasswordVault::Outcome::Failed)
                    why =
                        QStringLiteral("Le trousseau du système est inaccessible : %1").arg(error);
                else
                    why = QStringLiteral("Le trousseau du système n'a pas le mot de passe du "
                                         "profil « %1 ».")
                              .arg(profile.name);
                // Exit code 0 only ends the exec below; whichever of the reply or the timeout
                // comes first ends the wait.
                QCoreApplication::exit(0);
            });
        // A locked keyring may wait for a person who is not there.
        QTimer::singleShot(kKeyringWaitMs, &context, [&] {
            why = QStringLiteral("Le trousseau du système n'a pas répondu (verrouillé ?).");
            QCoreApplication::exit(0);
        });
        QCoreApplication::exec();
        // Success is judged again by NeedOf rather than by the callback's outcome; every failure
        // path returns kExitConnection (3).
        if (NeedOf(profile) == PasswordNeed::Ready)
            return kExitOk;
    }
    Err() << "kestrane : " << why << '\n';
    Err().flush();
    return kExitConnection;
}

// The files to send with the folder each goes to; false with `why` when a path is unusable.
bool CollectFiles(const QStringList& paths, UploadRequest& request, QString& why) {
    // Upper bound handed to FilesBelow for each folder argument.
    constexpr int kMostFiles = 1'000'000;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        QList<FolderFile> files;
        // A folder is expanded into its files, each with the subfolder it sits in; a single file
        // goes with an empty subfolder.
        if (info.isDir())
            files = FilesBelow(path, kMostFiles);
        else if (info.isFile())
            files.append({info.absoluteFilePath(), {}});
        else {
            why = QStringLiteral("« %1 » n'est ni un fichier ni un dossier.").arg(path);
            return false;
        }
        for (const FolderFile& file : std::as_const(files)) {
            // Both the file's own name and its subfolder must pass IsCommandSafe; the first name
            // that fails stops the whole collection, and the caller discards the partly filled
            // request.
            if (!IsCommandSafe(LastComponent(file.localPath, QLatin1Char('/'))) ||
                !IsCommandSafe(file.subfolder)) {
                why = QStringLiteral("« %1 » ne peut pas être envoyé : son nom contient un "
                                     "retour à la ligne ou un caractère nul.")
                          .arg(VisibleName(file.localPath));
                return false;
            }
            // localPaths and subfolders grow in step, so one index names a file and its target
            // folder; totalSize sums the sizes read at collection time.
            request.localPaths.append(file.localPath);
            request.subfolders.append(file.subfolder);
            request.totalSize += QFileInfo(file.localPath).size();
        }
    }
    return true;
}

// Runs the upload as the window does, its progress on standard error; the exit status.
int RunUpload(FtpControl& control, const UploadRequest& request) {
    // The job lives until this function returns; the lambdas below capture locals by reference,
    // which is sound because exec returns before they go out of scope.
    const auto owned = std::make_unique<UploadJob>(request);
    UploadJob* job = owned.get();
    // On a terminal one progress line is rewritten in place with "\r"; otherwise, as in a pipe or
    // log file, each finished file gets its own line and progress is not shown.
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    QTextStream& err = Err();
    int sent = 0;
    QObject::connect(job, &UploadJob::progressed, job, [&](const RunProgress& progress) {
        if (!terminal)
            return;
        err << "\r" << progress.runPercent << " %  " << RateText(progress.file.bytesPerSecond)
            << "      ";
        err.flush();
    });
    QObject::connect(job, &UploadJob::fileDone, job, [&](int index, FileOutcome outcome) {
        // Counted in both modes, for the closing summary.
        if (outcome == FileOutcome::Sent)
            ++sent;
        if (terminal)
            return;
        // The index is a position in request.localPaths, the order CollectFiles built.
        const QString& local = request.localPaths[index];
        if (outcome == FileOutcome::Sent)
            err << "envoyé : " << local << '\n';
        else
            err << "échec : " << local << '\n';
        err.flush();
    });
    QObject::connect(job, &RemoteJob::finished, job, [&, job] {
        const UploadOutcome& outcome = job->Outcome();
        if (terminal)
            err << '\n';
        // Not connected gives 3; connected but cancelled or with a file not sent gives 4;
        // otherwise 0 with the count, e.g. "2 fichiers envoyés." and "1 fichier envoyé.".
        int status = kExitOk;
        if (!outcome.connected) {
            const RemoteResult login = job->Result();
            // A TLS or host-key failure with a known peer needs a trust decision that only the
            // window can take, so the user is sent there instead of being shown the server's
            // reply.
            const bool trust =
                (login.error == RemoteError::Tls || login.error == RemoteError::HostKey) &&
                !login.peer.IsEmpty();
            err << "Connexion au site impossible : "
                << (trust ? login.message +
                                QStringLiteral("\n\nOuvrez une fois la fenêtre de Kestrane "
                                               "pour décider de lui faire confiance.")
                          : outcome.connectResponse)
                << '\n';
            status = kExitConnection;
        } else if (!outcome.allSent || outcome.cancelled) {
            err << (outcome.cancelled
                        ? QStringLiteral("Envoi interrompu.")
                        : QStringLiteral("Erreur pendant l'envoi : ") + outcome.failure)
                << '\n';
            status = kExitTransfer;
        } else {
            err << sent << (sent > 1 ? " fichiers envoyés.\n" : " fichier envoyé.\n");
            if (!outcome.addressProblems.isEmpty())
                err << "attention : " << AddressProblemsText(outcome.addressProblems) << '\n';
        }
        err.flush();
        // Makes the exec below return this status, which RunUpload returns.
        QCoreApplication::exit(status);
    });
    // Ctrl-C stops the run as the window's "Annuler" does: the files online stay whole.
    g_interrupted = false;
    // The handlers only set the flag; the cancel itself is made from the event loop by the timer,
    // polled every 100 ms. The handlers stay installed after the run.
    std::signal(SIGINT, [](int) { g_interrupted = true; });
    std::signal(SIGTERM, [](int) { g_interrupted = true; });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, job, [job] {
        if (g_interrupted)
            job->Cancel();
    });
    watch.start(100);
    control.Start(job);
    const int status = QCoreApplication::exec();
    watch.stop();
    return status;
}

// Runs one task on the connection and waits for it in the application's loop.
RemoteResult RunTask(FtpControl& control, const RemoteTask::Work& work) {
    // The task lives on this frame; its result is copied out in the finished handler before exec
    // returns.
    RemoteTask task(work);
    RemoteResult result;
    QObject::connect(&task, &RemoteJob::finished, &task, [&](const RemoteResult& done) {
        result = done;
        QCoreApplication::exit(0);
    });
    control.Start(&task);
    QCoreApplication::exec();
    return result;
}

// Order of checks: settings readable, profile found, --dossier overriding the profile's
// destination, files collected and not empty, password at hand; only then is a connection made.
int Send(const CliRequest& cli) {
    if (const QString problem = SettingsReadProblem(); !problem.isEmpty())
        return UsageError(problem);
    UploadRequest request;
    if (!FindProfile(cli.profile, request.profile))
        return UsageError(QStringLiteral("Le profil « %1 » n'existe pas.").arg(cli.profile));
    if (cli.folderGiven)
        request.profile.destination = cli.folder;
    QString why;
    if (!CollectFiles(cli.paths, request, why))
        return UsageError(why);
    // Reached, for instance, when every path given is an empty folder.
    if (request.localPaths.isEmpty())
        return UsageError(QStringLiteral("Aucun fichier à envoyer."));
    if (const int status = FetchPassword(request.profile); status != kExitOk)
        return status;
    FtpControl control;
    control.SetSettings(SettingsOf(request.profile));
    return RunUpload(control, request);
}

// The plan first, told on standard output; then, unless it is a simulation, the files to send
// through the upload run, and the files only on the server deleted when asked.
int Synchronise(const CliRequest& cli) {
    if (const QString problem = SettingsReadProblem(); !problem.isEmpty())
        return UsageError(problem);
    ConnectionProfile profile;
    if (!FindProfile(cli.profile, profile))
        return UsageError(QStringLiteral("Le profil « %1 » n'existe pas.").arg(cli.profile));
    if (!QFileInfo(cli.localFolder).isDir())
        return UsageError(QStringLiteral("« %1 » n'est pas un dossier.").arg(cli.localFolder));
    const QString remote = cli.remoteFolder;
    // The local folder's existence is checked here; the remote folder only for a line break or
    // NUL, since it goes into server commands.
    if (!IsCommandSafe(remote))
        return UsageError(QStringLiteral("Le dossier du site contient un retour à la ligne."));
    const SyncTarget target{profile, cli.localFolder, remote};
    if (const int status = FetchPassword(profile); status != kExitOk)
        return status;
    FtpControl control;
    control.SetSettings(SettingsOf(profile));
    SyncPlan plan;
    // The task fills `plan` by listing the site and comparing it with the local folder; the same
    // control is then reused for the upload and the deletions.
    const RemoteResult listed = RunTask(control, [&](RemoteSession& session, const auto&) {
        return PlanSiteSync(session, target, plan);
    });
    QTextStream out(stdout);
    if (!listed.Ok()) {
        Err() << "Lecture du site impossible : " << listed.message << '\n';
        Err().flush();
        // NotFound, Refused and TooLarge count as transfer failures (4); any other error as a
        // connection failure (3).
        return listed.error == RemoteError::NotFound || listed.error == RemoteError::Refused ||
                       listed.error == RemoteError::TooLarge
                   ? kExitTransfer
                   : kExitConnection;
    }
    // The plan is printed before anything changes, and it is all a simulation does.
    out << plan.Text(true) << '\n';
    out.flush();
    if (cli.simulation)
        return kExitOk;
    int status = kExitOk;
    // Deletion happens only after a successful upload (or none needed), with --supprimer given,
    // and with files present only on the server.
    if (!plan.toSend.isEmpty())
        status = RunUpload(control, SyncUploadRequest(target, plan));
    if (status != kExitOk || !cli.deleteOnServer || plan.onlyOnServer.isEmpty())
        return status;
    int deleted = 0;
    const RemoteResult removed = RunTask(control, [&](RemoteSession& session, const auto&) {
        return DeleteOnlyOnServer(session, target, plan.onlyOnServer, deleted);
    });
    // `deleted` counts the files removed before any failure, so the number is printed even when
    // the run stopped early.
    Err() << deleted
          << (deleted > 1 ? " fichiers effacés du site.\n" : " fichier effacé du site.\n");
    if (!removed.Ok())
        Err() << "Effacement interrompu : " << removed.message << '\n';
    Err().flush();
    return removed.Ok() ? kExitOk : kExitTransfer;
}

} // namespace

// Window leaves the switch and gets kExitUsage from the final return.
int RunCommandLine(const CliRequest& request) {
    QTextStream out(stdout);
    switch (request.command) {
    case CliCommand::Window:
        break;
    case CliCommand::Help:
        out << CliHelpText();
        return kExitOk;
    case CliCommand::Version:
        // The minor version is padded to two digits: major 3, minor 5 prints "Kestrane 3.05".
        out << QStringLiteral("Kestrane %1.%2\n")
                   .arg(kVersionMajor)
                   .arg(kVersionMinor, 2, 10, QLatin1Char('0'));
        return kExitOk;
    case CliCommand::ListProfiles:
        if (const QString problem = SettingsReadProblem(); !problem.isEmpty())
            return UsageError(problem);
        for (const QString& name : ListProfileNames())
            out << name << '\n';
        return kExitOk;
    case CliCommand::Usage:
        return UsageError(request.error);
    case CliCommand::Send:
        return Send(request);
    case CliCommand::Synchronise:
        return Synchronise(request);
    }
    return kExitUsage;
}

} // namespace kestrane
