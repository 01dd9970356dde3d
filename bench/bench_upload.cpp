// The upload run's own logic (UploadJob on FtpControl, log entries included) against vsftpd on
// 127.0.0.1: (a) one 512 MiB file, compared with curl; (b) 1,000 files of 4 KiB, compared with
// lftp's mput. Files and the served folder live on /dev/shm so that the disk does not blur the
// figures. Needs root (vsftpd runs as a system user).
// Run: build/.../bench/bench_upload [rounds] [a|b]   (a or b: that case only)
#include "TestFtpServer.h"
#include "app/AppPaths.h"
#include "ftp/FtpControl.h"
#include "send/UploadJob.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <curl/curl.h>

using namespace kestrane;

namespace {

qint64 Median(QList<qint64> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

qint64 TimeProcess(const QString& program, const QStringList& arguments) {
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        return -1;
    return clock.elapsed();
}

qint64 TimeOurRun(const TestFtpServer& server, const QString& folder, const QStringList& files,
                  qint64 totalSize) {
    UploadRequest request;
    request.profile = server.Profile();
    request.profile.destination = folder;
    request.localPaths = files;
    request.totalSize = totalSize;
    QElapsedTimer clock;
    clock.start();
    FtpControl control;
    control.SetSettings(SettingsOf(request.profile));
    UploadJob job(request);
    QEventLoop loop; // a benchmark may wait; the program's windows never do
    QObject::connect(&job, &FtpJob::finished, &loop, &QEventLoop::quit);
    control.Start(&job);
    loop.exec();
    const bool sent = job.Outcome().connected && job.Outcome().allSent;
    return sent ? clock.elapsed() : -1;
}

// The engine alone on the same files, for telling its time from the run's own.
qint64 TimeEngineOnly(const TestFtpServer& server, const QString& folder,
                      const QStringList& files) {
    QElapsedTimer clock;
    clock.start();
    FtpSession session(server.Settings());
    if (!session.Connect().Ok())
        return -1;
    for (const QString& path : files) {
        QFile local(path);
        if (!local.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ||
            !session
                 .Upload(local, local.size(),
                         folder + QLatin1Char('/') + QFileInfo(path).fileName(), {})
                 .Ok())
            return -1;
    }
    session.Disconnect();
    return clock.elapsed();
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("TMPDIR", "/dev/shm");
    QCoreApplication app(argc, argv);
    const int rounds = std::max(1, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3);
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const bool runBig = only != QLatin1String("b");
    const bool runSmall = only != QLatin1String("a");
    curl_global_init(CURL_GLOBAL_ALL);
    QTextStream out(stdout);

    QTemporaryDir home;
    qputenv("KESTRANE_HOME", home.path().toUtf8());
    InitAppPaths();

    TestFtpServer server(TestFtpServer::Kind::Vsftpd);
    QString error;
    if (!server.Start(&error)) {
        out << error << '\n';
        return 1;
    }
    QTemporaryDir local;
    const QString big = local.filePath(QStringLiteral("big.bin"));
    {
        QFile file(big);
        file.open(QIODevice::WriteOnly);
        QByteArray block(1024 * 1024, Qt::Uninitialized);
        for (int i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 31 + 7);
        for (int i = 0; i < 512; ++i)
            file.write(block);
    }
    const qint64 bigSize = qint64(512) * 1024 * 1024;
    QStringList small;
    QDir().mkpath(local.filePath(QStringLiteral("small")));
    for (int i = 0; i < 1000; ++i) {
        small.append(local.filePath(QStringLiteral("small/f%1.txt").arg(i)));
        QFile file(small.last());
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(4096, 'k'));
    }

    // Each round times both sides one after the other, so each ratio compares runs made under
    // the same load of the machine; the median ratio is printed with the spread.
    QList<qint64> oursBig, curlBig, oursSmall, lftpSmall, engineSmall;
    QList<double> bigRatios, smallRatios;
    for (int round = 0; round < rounds; ++round) {
        const QString folder = QStringLiteral("/r%1").arg(round);
        for (const char* sub : {"", "/ours", "/curl", "/lftp", "/engine"})
            QDir(server.RootPath()).mkpath(folder.mid(1) + QLatin1String(sub));
        server.GrantFilesToServer();
        if (runBig) {
            oursBig.append(TimeOurRun(server, folder + QStringLiteral("/ours"), {big}, bigSize));
            curlBig.append(TimeProcess(
                QStringLiteral("curl"),
                {QStringLiteral("-s"), QStringLiteral("-T"), big, QStringLiteral("--user"),
                 server.User() + QLatin1Char(':') + server.Password(),
                 server.Url(folder.mid(1) + QStringLiteral("/curl/big.bin"))}));
            bigRatios.append(double(curlBig.last()) / std::max<qint64>(oursBig.last(), 1));
        }
        if (runSmall) {
            oursSmall.append(
                TimeOurRun(server, folder + QStringLiteral("/ours"), small, 4096 * 1000));
            engineSmall.append(TimeEngineOnly(server, folder + QStringLiteral("/engine"), small));
            lftpSmall.append(TimeProcess(
                QStringLiteral("lftp"),
                {QStringLiteral("-u"), server.User() + QLatin1Char(',') + server.Password(),
                 QStringLiteral("-p"), QString::number(server.Port()), QStringLiteral("-e"),
                 QStringLiteral(
                     "set ftp:passive-mode on; set net:max-retries 1; mput -O %1/lftp %2/*; quit")
                     .arg(folder, local.filePath(QStringLiteral("small"))),
                 server.Host()}));
            smallRatios.append(double(oursSmall.last()) / std::max<qint64>(lftpSmall.last(), 1));
        }
        QDir(server.RootPath() + folder).removeRecursively();
    }

    const auto ratios = [](QList<double> values) {
        std::sort(values.begin(), values.end());
        return QStringLiteral("%1 (rounds %2 to %3)")
            .arg(QString::number(values[values.size() / 2], 'f', 2),
                 QString::number(values.first(), 'f', 2), QString::number(values.last(), 'f', 2));
    };
    if (runBig) {
        const qint64 ours = Median(oursBig);
        const qint64 curl = Median(curlBig);
        const auto rate = [&](qint64 ms) {
            return ms > 0 ? double(bigSize) / 1048576.0 / (double(ms) / 1000.0) : 0.0;
        };
        out << "(a) 512 MiB: Kestrane " << ours << " ms (" << qRound(rate(ours)) << " MiB/s), curl "
            << curl << " ms (" << qRound(rate(curl)) << " MiB/s); throughput ratio "
            << ratios(bigRatios) << '\n';
    }
    if (runSmall) {
        out << "(b) 1,000 x 4 KiB: Kestrane " << Median(oursSmall) << " ms (the engine alone "
            << Median(engineSmall) << " ms), lftp mput " << Median(lftpSmall) << " ms; time ratio "
            << ratios(smallRatios) << '\n';
    }
    curl_global_cleanup();
    return 0;
}
