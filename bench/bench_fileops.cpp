// The browser's single-file receive and its statistics walk, each beside a general-purpose peer
// in the same run, on servers started on 127.0.0.1:
// (a) one 512 MiB file received into the working folder as the transfer window does it, against
//     curl downloading the same file (median of three rounds, vsftpd and pyftpdlib);
// (b) the statistics of a tree of 2,221 folders holding one small file each, against lftp's
//     "du -s" of the same tree, on vsftpd and on pyftpdlib answering every command 10 ms late.
// Needs root (vsftpd runs as a system user).
// Run: build/.../bench/bench_fileops [receive | statistics]   (both when not given)
#include "BenchTools.h"
#include "TestFtpServer.h"
#include "app/AppPaths.h"
#include "remote/RemoteConnection.h"
#include "site/FileActions.h"
#include "site/SiteStatistics.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <curl/curl.h>

using namespace kestrane;
using bench::Median;
using bench::TimeProcess;

namespace {

// Runs a job on a connection of its own and waits for its end.
qint64 TimeJob(const TestFtpServer& server, RemoteJob& job) {
    RemoteConnection connection;
    connection.SetSettings(server.Settings());
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QObject::connect(&job, &RemoteJob::finished, &loop, &QEventLoop::quit);
    connection.Start(&job);
    loop.exec();
    return job.Result().Ok() ? clock.elapsed() : -1;
}

qint64 TimeReceive(const TestFtpServer& server, const QString& remote) {
    RemoteTask job([remote](RemoteSession& session, const RemoteSession::ProgressFn& progress) {
        if (const RemoteResult login = session.Connect(); !login.Ok())
            return login;
        return session.DownloadToFile(remote, WorkingCopyPath(remote), progress,
                                      RemoteSession::LocalCopy::Scratch);
    });
    return TimeJob(server, job);
}

int MakeTreeWithFiles(const QString& root) {
    int folders = 1;
    const auto make = [&](const QString& path) {
        QDir().mkpath(path);
        QFile file(path + QStringLiteral("/page.html"));
        file.open(QIODevice::WriteOnly);
        file.write("<p>x</p>");
        ++folders;
    };
    for (int a = 0; a < 20; ++a) {
        make(QStringLiteral("%1/d%2").arg(root).arg(a));
        for (int b = 0; b < 10; ++b) {
            make(QStringLiteral("%1/d%2/e%3").arg(root).arg(a).arg(b));
            for (int c = 0; c < 10; ++c)
                make(QStringLiteral("%1/d%2/e%3/f%4").arg(root).arg(a).arg(b).arg(c));
        }
    }
    return folders;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    curl_global_init(CURL_GLOBAL_ALL);
    QTextStream out(stdout);
    // The working folder and curl's copy in memory when the machine has /dev/shm, so that both
    // are measured on the network path, not on the disk's write-back.
    QTemporaryDir data(QDir(QStringLiteral("/dev/shm")).exists()
                           ? QStringLiteral("/dev/shm/kestrane-bench-XXXXXX")
                           : QDir::tempPath() + QStringLiteral("/kestrane-bench-XXXXXX"));
    qputenv("KESTRANE_HOME", data.path().toUtf8());
    InitAppPaths();

    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    for (const TestFtpServer::Kind kind :
         {TestFtpServer::Kind::Vsftpd, TestFtpServer::Kind::Pyftpdlib}) {
        if (only == QLatin1String("statistics"))
            break;
        TestFtpServer server(kind);
        QString error;
        if (!server.Start(&error)) {
            out << error << '\n';
            return 1;
        }
        constexpr qint64 kSize = qint64(512) * 1024 * 1024;
        {
            QFile big(server.RootPath() + QStringLiteral("/big.bin"));
            big.open(QIODevice::WriteOnly);
            const QByteArray block(1 << 20, 'b');
            for (qint64 done = 0; done < kSize; done += block.size())
                big.write(block);
        }
        server.GrantFilesToServer();
        const QString curlTarget = data.filePath(QStringLiteral("curl.bin"));
        QList<qint64> ours, curl;
        for (int round = 0; round < 3; ++round) {
            ours.append(TimeReceive(server, QStringLiteral("/big.bin")));
            curl.append(TimeProcess(QStringLiteral("curl"),
                                    {QStringLiteral("-s"), QStringLiteral("-o"), curlTarget,
                                     QStringLiteral("--user"),
                                     server.User() + QLatin1Char(':') + server.Password(),
                                     server.Url(QStringLiteral("big.bin"))}));
        }
        const auto rate = [](qint64 ms) {
            return ms > 0 ? 512.0 * 1000.0 / double(ms) : 0.0;
        };
        const qint64 o = Median(ours);
        const qint64 c = Median(curl);
        out << "(a) " << TestFtpServer::KindName(kind) << ", 512 MiB received: Kestrane " << o
            << " ms (" << qRound(rate(o)) << " MiB/s), curl " << c << " ms (" << qRound(rate(c))
            << " MiB/s); throughput ratio " << QString::number(double(c) / double(o), 'f', 2)
            << '\n';
        out.flush();
    }

    struct Case {
        TestFtpServer::Kind kind;
        QStringList options;
        const char* name;
    };
    const Case cases[] = {{TestFtpServer::Kind::Vsftpd, {}, "vsftpd"},
                          {TestFtpServer::Kind::Pyftpdlib,
                           {QStringLiteral("--reply-delay-ms"), QStringLiteral("10")},
                           "pyftpdlib, replies 10 ms late"}};
    for (const Case& c : cases) {
        if (only == QLatin1String("receive"))
            break;
        TestFtpServer server(c.kind, c.options);
        QString error;
        if (!server.Start(&error)) {
            out << error << '\n';
            return 1;
        }
        const int made = MakeTreeWithFiles(server.RootPath());
        server.GrantFilesToServer();
        const qint64 lftp = TimeProcess(
            QStringLiteral("lftp"),
            {QStringLiteral("-u"), server.User() + QLatin1Char(',') + server.Password(),
             QStringLiteral("-p"), QString::number(server.Port()), QStringLiteral("-e"),
             QStringLiteral("set ftp:passive-mode on; set net:max-retries 1; du -s / > /dev/null; "
                            "quit"),
             server.Host()});
        SiteStatsJob job({true, {}, {}});
        const qint64 ours = TimeJob(server, job);
        out << "(b) " << c.name << ", statistics of " << made << " folders: Kestrane " << ours
            << " ms (" << job.Counts().folders + 1 << " folders, " << job.Counts().files
            << " files), lftp du -s " << lftp << " ms; ratio "
            << QString::number(double(ours) / double(std::max<qint64>(lftp, 1)), 'f', 2) << '\n';
        out.flush();
    }
    curl_global_cleanup();
    return 0;
}
