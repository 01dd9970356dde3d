// How long the update and history windows take to show a version history of a given size
// (rich text of many short formatted runs, as a long history is), in the box the windows use.
// Run: QT_QPA_PLATFORM=offscreen build/.../bench/bench_history [kilobytes, default 2048]
#include "app/AppPaths.h"
#include "update/HistoryView.h"
#include "update/UpdateCheck.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const qint64 kilobytes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toLongLong() : 2048;
    QTemporaryDir home;
    qputenv("KESTRANE_HOME", home.path().toUtf8());
    kestrane::InitAppPaths();

    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red200\\green0\\blue0;}\n";
    for (int version = 0; rtf.size() < kilobytes * 1024; ++version) {
        rtf += "\\pard\\b\\fs28 Version 1." + QByteArray::number(version) + "\\b0\\fs20\\par\n";
        for (int line = 0; line < 6; ++line)
            rtf += "\\pard - correction {\\i num\\'e9ro} " + QByteArray::number(line) +
                   " : {\\cf1 le fichier} est envoy\\'e9 \\ul sous\\ulnone  un nom temporaire."
                   "\\line\n";
        if (qEnvironmentVariableIsSet("ONE_PARAGRAPH") == false)
            rtf += "\\par\n";
    }
    rtf += "}";
    QFile file(kestrane::UpdateHistoryPath());
    file.open(QIODevice::WriteOnly);
    file.write(rtf);
    file.close();

    QTextEdit box;
    box.resize(600, 400);
    box.show();
    QApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    kestrane::ShowUpdateHistory(&box);
    QApplication::processEvents(); // laid out and painted
    QTextStream(stdout) << "history of " << rtf.size() / 1024 << " KiB shown in " << clock.elapsed()
                        << " ms\n";
    return 0;
}
