// How long the main window takes to take many files at once (a drop or the file dialog).
// Run: QT_QPA_PLATFORM=offscreen build/.../bench/bench_sendlist [count]
#include "app/AppPaths.h"
#include "send/EnvoiFrm.h"
#include "send/SendListModel.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    QTemporaryDir home;
    QTemporaryDir files;
    qputenv("KESTRANE_HOME", home.path().toUtf8());
    kestrane::InitAppPaths();
    // A complete profile, so that the profile editor does not open at the first activation.
    const QString section = QStringLiteral("Profil standard");
    kestrane::WriteSetting(section, QStringLiteral("Serveur"), QStringLiteral("ftp.example.fr"));
    kestrane::WriteQuotedSetting(section, QStringLiteral("Login"), QStringLiteral("moi"));
    kestrane::WriteQuotedSetting(section, QStringLiteral("Password"), QStringLiteral("0A"));
    kestrane::WriteSetting(section, QStringLiteral("CryptagePW"), QStringLiteral("-1"));

    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths.append(files.filePath(QStringLiteral("fichier %1.txt").arg(i)));
        QFile file(paths.last());
        file.open(QIODevice::WriteOnly);
        file.write("x");
    }

    kestrane::EnvoiFrm window;
    window.show();
    QApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    window.AddDroppedPaths(paths);
    QApplication::processEvents();
    const qint64 firstDrop = clock.restart();
    window.AddDroppedPaths(paths); // all listed already
    QApplication::processEvents();
    const qint64 secondDrop = clock.elapsed();

    QTextStream(stdout) << count << " files dropped: " << firstDrop
                        << " ms; dropped again: " << secondDrop
                        << " ms; rows: " << window.SendListRows()->rowCount() << '\n';
    return 0;
}
