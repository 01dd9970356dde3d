// Synchronising a site of 5,000 files in 50 folders of which 50 changed locally, on pyftpdlib
// answering every command 10 ms late (a distant server): Kestrane's plan and run (both sides
// read, then the changed files sent over the profile's three connections) against lftp's
// `mirror -R --only-newer --parallel=3` on the same trees, the server's copy put back between
// the two. Files and the served folder live on /dev/shm.
// Run: build/.../bench/bench_sync [rounds]
#include "BenchTools.h"
#include "TestFtpServer.h"
#include "app/AppPaths.h"
#include "remote/FtpControl.h"
#include "sync/SyncRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <curl/curl.h>

using namespace kestrane;
using bench::Median;

namespace {

constexpr int kFolders = 50;
constexpr int kPerFolder = 100;
constexpr int kChanged = 50;

void Write(const QString& path, const QByteArray& bytes, const QDateTime& when) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.setFileTime(when, QFileDevice::FileModificationTime);
}

// The server's copy as it was before any synchronisation: every file as the local one was
// before the changes.
void Seed(const QString& root, const QDateTime& when) {
    QDir(root).removeRecursively();
    for (int folder = 0; folder < kFolders; ++folder)
        for (int file = 0; file < kPerFolder; ++file)
            Write(QStringLiteral("%1/d%2/f%3.html").arg(root).arg(folder).arg(file),
                  QByteArray(1024, 'a'), when);
}

qint64 TimeOurs(const TestFtpServer& server, const QString& localFolder, int& sent) {
    QElapsedTimer clock;
    clock.start();
    SyncTarget target{server.Profile(), localFolder, QStringLiteral("/site")};
    FtpControl control;
    control.SetSettings(SettingsOf(target.profile));
    SyncPlan plan;
    RemoteTask planning([&](RemoteSession& session, const RemoteSession::ProgressFn&) {
        return PlanSiteSync(session, target, plan);
    });
    QEventLoop loop; // a benchmark may wait; the program's windows never do
    QObject::connect(&planning, &RemoteJob::finished, &loop, &QEventLoop::quit);
    control.Start(&planning);
    loop.exec();
    if (!planning.Result().Ok())
        return -1;
    sent = int(plan.toSend.size());
    UploadJob run(SyncUploadRequest(target, plan));
    QObject::connect(&run, &RemoteJob::finished, &loop, &QEventLoop::quit);
    control.Start(&run);
    loop.exec();
    return run.Outcome().allSent ? clock.elapsed() : -1;
}

qint64 TimeMirror(const TestFtpServer& server, const QString& localFolder) {
    return bench::TimeLftp(
        server, QStringLiteral("mirror -R --only-newer --parallel=3 %1 /site").arg(localFolder));
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("TMPDIR", "/dev/shm");
    QCoreApplication app(argc, argv);
    const int rounds = std::max(1, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3);
    curl_global_init(CURL_GLOBAL_ALL);
    QTextStream out(stdout);
    QTemporaryDir home;
    qputenv("KESTRANE_HOME", home.path().toUtf8());
    InitAppPaths();

    TestFtpServer distant(TestFtpServer::Kind::Pyftpdlib,
                          {QStringLiteral("--reply-delay-ms"), QStringLiteral("10")});
    QString error;
    if (!distant.Start(&error)) {
        out << error << '\n';
        return 1;
    }
    QTemporaryDir local;
    const QString tree = local.filePath(QStringLiteral("site"));
    const QDateTime before = QDateTime::currentDateTime().addDays(-2);
    Seed(tree, before);
    // One file in a hundred changed here since.
    for (int i = 0; i < kChanged; ++i)
        Write(QStringLiteral("%1/d%2/f%3.html").arg(tree).arg(i % kFolders).arg(i * 7 % kPerFolder),
              QByteArray(1500, 'b'), QDateTime::currentDateTime().addSecs(-600));

    QList<qint64> ours, mirror;
    QList<double> ratios;
    int sent = 0;
    for (int round = 0; round < rounds; ++round) {
        Seed(distant.RootPath() + QStringLiteral("/site"), before);
        ours.append(TimeOurs(distant, tree, sent));
        Seed(distant.RootPath() + QStringLiteral("/site"), before);
        mirror.append(TimeMirror(distant, tree));
        ratios.append(double(ours.last()) / std::max<qint64>(mirror.last(), 1));
    }
    std::sort(ratios.begin(), ratios.end());
    out << "5,000 files in " << kFolders << " folders, " << sent
        << " to send, replies 10 ms late: Kestrane " << Median(ours)
        << " ms, lftp mirror -R --only-newer --parallel=3 " << Median(mirror) << " ms; time ratio "
        << QString::number(ratios[ratios.size() / 2], 'f', 2) << " (rounds "
        << QString::number(ratios.first(), 'f', 2) << " to "
        << QString::number(ratios.last(), 'f', 2) << ")\n";
    curl_global_cleanup();
    return 0;
}
