#include "QuitOnSignal.h"
#include "SingleInstance.h"
#include "app/AppPaths.h"
#include "cli/CliRun.h"
#include "send/EnvoiFrm.h"
#include "ui/AccessibleNames.h"
#include "ui/Icons.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <csignal>
#include <cstdio>
#include <curl/curl.h>

namespace {

// Qt's own dialogs and standard buttons speak French like the rest of the program.
void InstallFrenchTranslation(QApplication& app) {
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}

// The paths given to this start. One path with blanks given unquoted arrives as several
// arguments and is taken whole; several files dropped on the program's launcher arrive as one
// argument each, all of them existing.
QStringList CommandLinePaths(const QStringList& arguments) {
    const QStringList given = arguments.mid(1);
    const QString whole = given.join(QLatin1Char(' '));
    if (given.size() < 2 || QFileInfo::exists(whole))
        return whole.isEmpty() ? QStringList() : QStringList{whole};
    for (const QString& path : given)
        if (!QFileInfo::exists(path))
            return {whole};
    return given;
}

} // namespace

int main(int argc, char* argv[]) {
    curl_global_init(CURL_GLOBAL_ALL);
    std::signal(SIGPIPE, SIG_IGN);

    // A start from a script: no window, no display needed, and a running window is neither
    // waited for nor handed anything.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (const kestrane::CliRequest cli = kestrane::ParseCommandLine(arguments);
        cli.command != kestrane::CliCommand::Window) {
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Kestrane"));
        kestrane::InitAppPaths();
        const int status = kestrane::RunCommandLine(cli);
        curl_global_cleanup();
        return status;
    }

    // Without a display Qt would abort with its own English words.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fputs("kestrane : aucun affichage n'est disponible pour ouvrir la fenêtre.\n"
                   "Sans fenêtre, voyez « kestrane --aide ».\n",
                   stderr);
        curl_global_cleanup();
        return kestrane::kExitUsage;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrane"));
    // The desktop matches the windows with the launcher entry (and its icon) by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("fr.kestrane.Kestrane"));
    const QStringList commandLine = CommandLinePaths(QApplication::arguments());

    // A later start hands its command line to the running instance and ends at once.
    kestrane::SingleInstance instance(kestrane::DataFolder());
    if (!instance.Claim(commandLine))
        return 0;

    InstallFrenchTranslation(app);
    kestrane::NameButtonsOfEveryWindow(app);
    QApplication::setWindowIcon(kestrane::ProgramIcon(kestrane::Picture::Kestrane));
    kestrane::InitAppPaths();

    kestrane::EnvoiFrm window(commandLine);
    QObject::connect(&instance, &kestrane::SingleInstance::handOverReceived, &window,
                     &kestrane::EnvoiFrm::ReceiveHandOver);
    // Leaving without closing the window (a signal, the session ending) still cancels the send
    // in progress, waits for it and leaves the program's files whole.
    kestrane::QuitOnSignal quitOnSignal;
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, &kestrane::EnvoiFrm::ShutDown);
    window.RestorePlacement();
    window.show();
    const int code = QApplication::exec();
    curl_global_cleanup();
    return code;
}
