// The upload run's own logic (UploadJob on FtpControl, log entries included) against vsftpd on
// 127.0.0.1: (a) one 512 MiB file, compared with curl; (b) 1,000 files of 4 KiB, compared with
// lftp's mput. Files and the served folder live on /dev/shm so that the disk does not blur the
// figures; (c) 100 files of 4 KiB to pyftpdlib answering every command 10 ms late (a distant
// server) over the profile's three connections, compared with lftp's mput and with its mirror
// over three connections; (d) (a) and (b) over TLS, against curl and lftp; (e) (a) and
// (b) over SFTP (OpenSSH's sshd), against curl and OpenSSH's own sftp. Needs root (vsftpd and sshd
// run as a system user).
// Run: build/.../bench/bench_upload [rounds] [a|b|c|d|e]   (one letter: that case only)
#include "BenchTools.h"
#include "TestFtpServer.h"
#include "app/AppPaths.h"
#include "remote/FtpControl.h"
#include "remote/TrustStore.h"
#include "remote/ftp/FtpTransport.h"
#include "send/UploadJob.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextStream>
#include <algorithm>
#include <curl/curl.h>

using namespace kestrane;
using bench::Median;
using bench::TimeProcess;

namespace {

// lftp's mput; with `safe`, lftp too sends each file under a temporary name and renames it, as
// Kestrane always does.
qint64 TimeLftpPut(const TestFtpServer& server, const QString& folder, const QString& files,
                   bool safe = false, bool tls = false) {
    return bench::TimeLftp(
        server, QStringLiteral("set xfer:use-temp-file %3; %4mput -O %1 %2")
                    .arg(folder, files, safe ? QStringLiteral("yes") : QStringLiteral("no"),
                         tls ? QStringLiteral("set ftp:ssl-force true; set ftp:ssl-protect-data "
                                              "true; set ssl:verify-certificate no; ")
                             : QString()));
}

// lftp's `mirror -R --parallel=3` of a local folder into `folder`: three connections at once.
qint64 TimeLftpMirror(const TestFtpServer& server, const QString& localFolder,
                      const QString& folder) {
    // "-R" turns the mirror around, so the local folder's files are sent up into `folder`, three
    // transfers at a time.
    return bench::TimeLftp(server,
                           QStringLiteral("mirror -R --parallel=3 %1 %2").arg(localFolder, folder));
}

// OpenSSH's sftp running `commands` in batch mode, logged in with the fixture's key.
qint64 TimeSftpBatch(const TestFtpServer& server, const QString& commands) {
    // The batch file lives only for this call, as a QTemporaryFile removes itself when it goes out
    // of scope.
    QTemporaryFile batch;
    if (!batch.open())
        return -1;
    // The file stays open; the flush puts the commands on disk before sftp starts and reads them.
    batch.write(commands.toUtf8());
    batch.flush();
    // The clock starts only after the batch file is ready, so only sftp's own run is timed.
    QElapsedTimer clock;
    clock.start();
    QProcess sftp;
    // In batch mode sftp stops at the first command that fails and exits non-zero, which gives -1
    // below. Host key checking is off and known hosts go to /dev/null, so no prompt can block the
    // run and no key is kept.
    sftp.start(QStringLiteral("sftp"),
               {QStringLiteral("-q"), QStringLiteral("-b"), batch.fileName(), QStringLiteral("-i"),
                server.UserKeyPath(), QStringLiteral("-P"), QString::number(server.Port()),
                QStringLiteral("-o"), QStringLiteral("StrictHostKeyChecking=no"),
                QStringLiteral("-o"), QStringLiteral("UserKnownHostsFile=/dev/null"),
                server.User() + QStringLiteral("@") + server.Host()});
    // Ten minutes at most; a run that takes longer counts as failed, like a non-zero exit.
    if (!sftp.waitForFinished(600000) || sftp.exitCode() != 0)
        return -1;
    return clock.elapsed();
}

// Times one whole upload run, as the program sends files: the fixture's profile with its
// destination replaced by `folder`, started on an FtpControl, with the main loop turning until the
// job's finished signal. `totalSize` is passed as given; callers compute it from the file sizes,
// e.g. 4096 * 1000 for the thousand small files.
qint64 TimeOurRun(const TestFtpServer& server, const QString& folder, const QStringList& files,
                  qint64 totalSize) {
    UploadRequest request;
    request.profile = server.Profile();
    request.profile.destination = folder;
    request.localPaths = files;
    request.totalSize = totalSize;
    QElapsedTimer clock;
    // The clock starts before the control is set up, so connecting and logging in are part of the
    // time, as they are in curl's and lftp's.
    clock.start();
    FtpControl control;
    control.SetSettings(SettingsOf(request.profile));
    UploadJob job(request);
    QEventLoop loop; // a benchmark may wait; the program's windows never do
    QObject::connect(&job, &RemoteJob::finished, &loop, &QEventLoop::quit);
    control.Start(&job);
    loop.exec();
    // The run counts only when it connected and sent every file; either failing gives -1, as for
    // the peers.
    const bool sent = job.Outcome().connected && job.Outcome().allSent;
    return sent ? clock.elapsed() : -1;
}

// The engine alone on the same files, for telling its time from the run's own.
qint64 TimeEngineOnly(const TestFtpServer& server, const QString& folder,
                      const QStringList& files) {
    // Sends the files one after another over a single FtpTransport, with no UploadJob around it,
    // so the gap between this and TimeOurRun is what the run adds. Connecting and disconnecting
    // are inside the time. Each remote name is `folder`, a slash and the file's own name, e.g.
    // "/r0/engine/f12.txt".
    QElapsedTimer clock;
    clock.start();
    FtpTransport session(server.Settings());
    if (!session.Connect().Ok())
        return -1;
    for (const QString& path : files) {
        QFile local(path);
        // A file that cannot be opened, or an upload that fails, ends the timing at once with -1.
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
    // Set before anything else, so the temporary folders made below with QTemporaryDir and
    // QTemporaryFile are created in memory on /dev/shm.
    qputenv("TMPDIR", "/dev/shm");
    QCoreApplication app(argc, argv);
    // A missing, zero or non-numeric count still gives one round, so every list of a case that
    // runs holds at least one value when the median and the ratios are taken at the end.
    const int rounds = std::max(1, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3);
    // Any word other than a to e turns every case off; the vsftpd server below is still started.
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const bool runBig = only.isEmpty() || only == QLatin1String("a");
    const bool runSmall = only.isEmpty() || only == QLatin1String("b");
    const bool runDistant = only.isEmpty() || only == QLatin1String("c");
    const bool runTls = only.isEmpty() || only == QLatin1String("d");
    const bool runSsh = only.isEmpty() || only == QLatin1String("e");
    curl_global_init(CURL_GLOBAL_ALL);
    QTextStream out(stdout);

    QTemporaryDir home;
    qputenv("KESTRANE_HOME", home.path().toUtf8());
    InitAppPaths();

    // Used by (a) and (b); it is started whatever the chosen case, and a failure to start ends the
    // program with 1.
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
        // A 1 MiB block of varying bytes, written 512 times: 512 * 1,048,576 = 536,870,912 bytes,
        // the same as bigSize.
        QByteArray block(1024 * 1024, Qt::Uninitialized);
        for (int i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 31 + 7);
        for (int i = 0; i < 512; ++i)
            file.write(block);
    }
    const qint64 bigSize = qint64(512) * 1024 * 1024;
    QStringList small;
    QDir().mkpath(local.filePath(QStringLiteral("small")));
    // f0.txt to f999.txt, 4,096 bytes each, 4,096,000 in all, the total given to the run below.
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
    // Each round writes under a folder of its own, "/r0", "/r1" and so on.
    for (int round = 0; round < rounds; ++round) {
        const QString folder = QStringLiteral("/r%1").arg(round);
        // mid(1) drops the leading slash so the path is made below the served root: "/r0" with
        // "/ours" gives "r0/ours"; the empty entry makes "r0" itself.
        for (const char* sub : {"", "/ours", "/curl", "/lftp", "/engine"})
            QDir(server.RootPath()).mkpath(folder.mid(1) + QLatin1String(sub));
        // Done after the folders are made and before anything is sent into them, since the header
        // says vsftpd runs as a system user.
        server.GrantFilesToServer();
        if (runBig) {
            oursBig.append(TimeOurRun(server, folder + QStringLiteral("/ours"), {big}, bigSize));
            // "-T" makes curl upload the file; the URL path is the round's curl folder, e.g.
            // "r0/curl/big.bin".
            curlBig.append(TimeProcess(
                QStringLiteral("curl"),
                {QStringLiteral("-s"), QStringLiteral("-T"), big, QStringLiteral("--user"),
                 server.User() + QLatin1Char(':') + server.Password(),
                 server.Url(folder.mid(1) + QStringLiteral("/curl/big.bin"))}));
            // Throughput ratio, curl's time over ours: curl 2,000 ms against Kestrane 1,600 ms
            // gives 1.25, above 1 when Kestrane is faster. The max with 1 keeps the division off
            // zero.
            bigRatios.append(double(curlBig.last()) / std::max<qint64>(oursBig.last(), 1));
        }
        if (runSmall) {
            oursSmall.append(
                TimeOurRun(server, folder + QStringLiteral("/ours"), small, 4096 * 1000));
            engineSmall.append(TimeEngineOnly(server, folder + QStringLiteral("/engine"), small));
            // The glob is passed as it is and expanded by lftp's mput, not by a shell.
            lftpSmall.append(TimeLftpPut(server, folder + QStringLiteral("/lftp"),
                                         local.filePath(QStringLiteral("small/*"))));
            // Time ratio the other way round, ours over lftp's: below 1 when Kestrane is faster.
            smallRatios.append(double(oursSmall.last()) / std::max<qint64>(lftpSmall.last(), 1));
        }
        // The round's folder is removed, so the served tree does not grow from round to round.
        QDir(server.RootPath() + folder).removeRecursively();
    }

    // (c): a distant server, where the number of round trips per file tells.
    QList<qint64> oursDistant, lftpDistant, lftpSafeDistant, mirrorDistant;
    QList<double> distantRatios, distantSafeRatios, mirrorRatios;
    // pyftpdlib with every reply 10 ms late, started only for this case; a failure to start ends
    // the program with 1.
    if (runDistant) {
        TestFtpServer distant(TestFtpServer::Kind::Pyftpdlib,
                              {QStringLiteral("--reply-delay-ms"), QStringLiteral("10")});
        if (!distant.Start(&error)) {
            out << error << '\n';
            return 1;
        }
        QDir().mkpath(local.filePath(QStringLiteral("hundred")));
        QStringList hundred;
        // The hundred files are copies of the first hundred small ones, in a folder of their own
        // so that lftp's glob and mirror take exactly these.
        for (int i = 0; i < 100; ++i) {
            hundred.append(local.filePath(QStringLiteral("hundred/f%1.txt").arg(i)));
            QFile::copy(small[i], hundred.last());
        }
        for (int round = 0; round < rounds; ++round) {
            const QString folder = QStringLiteral("/d%1").arg(round);
            for (const char* sub : {"/ours", "/lftp", "/safe", "/mirror"})
                QDir(distant.RootPath()).mkpath(folder.mid(1) + QLatin1String(sub));
            oursDistant.append(
                TimeOurRun(distant, folder + QStringLiteral("/ours"), hundred, 4096 * 100));
            lftpDistant.append(TimeLftpPut(distant, folder + QStringLiteral("/lftp"),
                                           local.filePath(QStringLiteral("hundred/*"))));
            lftpSafeDistant.append(TimeLftpPut(distant, folder + QStringLiteral("/safe"),
                                               local.filePath(QStringLiteral("hundred/*")), true));
            // Both ratios share our time: one against plain mput, one against mput with temporary
            // names, which sends each file the way Kestrane does.
            distantRatios.append(double(oursDistant.last()) /
                                 std::max<qint64>(lftpDistant.last(), 1));
            distantSafeRatios.append(double(oursDistant.last()) /
                                     std::max<qint64>(lftpSafeDistant.last(), 1));
            // The mirror is sent into its own folder, so it finds nothing there from the earlier
            // runs of the round.
            mirrorDistant.append(TimeLftpMirror(distant, local.filePath(QStringLiteral("hundred")),
                                                folder + QStringLiteral("/mirror")));
            mirrorRatios.append(double(oursDistant.last()) /
                                std::max<qint64>(mirrorDistant.last(), 1));
        }
    }

    // (d): the same over TLS (vsftpd, explicit), its certificate trusted for this run; curl and
    // lftp at TLS 1.2 as well, the only version whose sessions the data connections resume.
    QList<qint64> oursTlsBig, curlTlsBig, oursTlsSmall, lftpTlsSmall;
    QList<double> tlsBigRatios, tlsSmallRatios;
    if (runTls) {
        TestFtpServer secure(TestFtpServer::Kind::Vsftpd,
                             {QStringLiteral("--tls"), QStringLiteral("explicit")});
        if (!secure.Start(&error)) {
            out << error << '\n';
            return 1;
        }
        // Trusts the fixture's certificate for this process, so our run accepts the TLS server
        // without asking.
        TrustForThisRun(secure.Host(), secure.Port(), secure.CertificateFingerprint());
        for (int round = 0; round < rounds; ++round) {
            const QString folder = QStringLiteral("/t%1").arg(round);
            for (const char* sub : {"/ours", "/curl", "/lftp"})
                QDir(secure.RootPath()).mkpath(folder.mid(1) + QLatin1String(sub));
            secure.GrantFilesToServer();
            oursTlsBig.append(TimeOurRun(secure, folder + QStringLiteral("/ours"), {big}, bigSize));
            // "-k" skips curl's certificate check, "--ssl-reqd" makes TLS mandatory and "--tls-max
            // 1.2" caps the version, matching the comment above.
            curlTlsBig.append(TimeProcess(
                QStringLiteral("curl"),
                {QStringLiteral("-s"), QStringLiteral("-k"), QStringLiteral("--ssl-reqd"),
                 QStringLiteral("--tls-max"), QStringLiteral("1.2"), QStringLiteral("-T"), big,
                 QStringLiteral("--user"), secure.User() + QLatin1Char(':') + secure.Password(),
                 secure.Url(folder.mid(1) + QStringLiteral("/curl/big.bin"))}));
            tlsBigRatios.append(double(curlTlsBig.last()) / std::max<qint64>(oursTlsBig.last(), 1));
            oursTlsSmall.append(
                TimeOurRun(secure, folder + QStringLiteral("/ours"), small, 4096 * 1000));
            // `safe` stays false and `tls` is true, so lftp gets the TLS settings before mput.
            lftpTlsSmall.append(TimeLftpPut(secure, folder + QStringLiteral("/lftp"),
                                            local.filePath(QStringLiteral("small/*")), false,
                                            true));
            tlsSmallRatios.append(double(oursTlsSmall.last()) /
                                  std::max<qint64>(lftpTlsSmall.last(), 1));
            QDir(secure.RootPath() + folder).removeRecursively();
        }
    }

    // (e): SFTP, its host key trusted for this run. The served folder is the account's own,
    // the top of the site; curl and sftp name it in full.
    QList<qint64> oursSshBig, curlSshBig, sftpSshBig, oursSshSmall, sftpSshSmall;
    QList<double> sshBigCurlRatios, sshBigSftpRatios, sshSmallRatios;
    if (runSsh) {
        // The SFTP fixture; its host key is trusted for this run like the certificate above.
        TestFtpServer sshd(TestFtpServer::Kind::Sshd);
        if (!sshd.Start(&error)) {
            out << error << '\n';
            return 1;
        }
        TrustForThisRun(sshd.Host(), sshd.Port(), sshd.HostKeyFingerprint());
        // The canonical form of the served folder is the absolute path that curl's URL and sftp's
        // commands name in full, while our run uses paths from the top of the site.
        const QString root = QDir(sshd.RootPath()).canonicalPath();
        for (int round = 0; round < rounds; ++round) {
            const QString folder = QStringLiteral("/s%1").arg(round);
            for (const char* sub : {"/ours", "/curl", "/sftp", "/small", "/sftpsmall"})
                QDir(root).mkpath(folder.mid(1) + QLatin1String(sub));
            sshd.GrantFilesToServer();
            oursSshBig.append(TimeOurRun(sshd, folder + QStringLiteral("/ours"), {big}, bigSize));
            // The first seven characters of the fingerprint are dropped and the rest is handed to
            // "--hostpubsha256", so curl checks the host key. The URL is host, port, the root and
            // the round's folder, e.g. ".../s0/curl/big.bin".
            curlSshBig.append(TimeProcess(QStringLiteral("curl"),
                                          {QStringLiteral("-s"), QStringLiteral("--hostpubsha256"),
                                           sshd.HostKeyFingerprint().mid(7), QStringLiteral("-T"),
                                           big, QStringLiteral("--user"),
                                           sshd.User() + QLatin1Char(':') + sshd.Password(),
                                           QStringLiteral("sftp://%1:%2%3%4/curl/big.bin")
                                               .arg(sshd.Host())
                                               .arg(sshd.Port())
                                               .arg(root, folder)}));
            // sftp's put names the target file in full under the root.
            sftpSshBig.append(TimeSftpBatch(
                sshd, QStringLiteral("put %1 %2%3/sftp/big.bin\n").arg(big, root, folder)));
            sshBigCurlRatios.append(double(curlSshBig.last()) /
                                    std::max<qint64>(oursSshBig.last(), 1));
            sshBigSftpRatios.append(double(sftpSshBig.last()) /
                                    std::max<qint64>(oursSshBig.last(), 1));
            oursSshSmall.append(
                TimeOurRun(sshd, folder + QStringLiteral("/small"), small, 4096 * 1000));
            // With the trailing slash, put sends each file matched by the glob into the folder
            // under its own name.
            sftpSshSmall.append(TimeSftpBatch(
                sshd, QStringLiteral("put %1 %2%3/sftpsmall/\n")
                          .arg(local.filePath(QStringLiteral("small/*")), root, folder)));
            sshSmallRatios.append(double(oursSshSmall.last()) /
                                  std::max<qint64>(sftpSshSmall.last(), 1));
            QDir(root + folder).removeRecursively();
        }
    }

    // Sorts a copy and takes the element at size / 2: the middle one for three rounds (index 1),
    // the upper of the two middle ones for four (index 2). It needs at least one value, which the
    // round count and the case flags ensure.
    const auto ratios = [](QList<double> values) {
        std::sort(values.begin(), values.end());
        return QStringLiteral("%1 (rounds %2 to %3)")
            .arg(QString::number(values[values.size() / 2], 'f', 2),
                 QString::number(values.first(), 'f', 2), QString::number(values.last(), 'f', 2));
    };
    if (runBig) {
        const qint64 ours = Median(oursBig);
        const qint64 curl = Median(curlBig);
        // MiB per second: bytes over 1,048,576 over seconds, so 512 MiB in 2,048 ms gives 250. A
        // failed run's -1, or zero, gives 0.
        const auto rate = [&](qint64 ms) {
            return ms > 0 ? double(bigSize) / 1048576.0 / (double(ms) / 1000.0) : 0.0;
        };
        out << "(a) 512 MiB: Kestrane " << ours << " ms (" << qRound(rate(ours)) << " MiB/s), curl "
            << curl << " ms (" << qRound(rate(curl)) << " MiB/s); throughput ratio "
            << ratios(bigRatios) << '\n';
    }
    if (runSmall) {
        // Median from BenchTools gives -1 for an empty list; the lists of a case that runs are
        // never empty.
        out << "(b) 1,000 x 4 KiB: Kestrane " << Median(oursSmall) << " ms (the engine alone "
            << Median(engineSmall) << " ms), lftp mput " << Median(lftpSmall) << " ms; time ratio "
            << ratios(smallRatios) << '\n';
    }
    if (runDistant) {
        out << "(c) 100 x 4 KiB, replies 10 ms late: Kestrane " << Median(oursDistant)
            << " ms, lftp mput " << Median(lftpDistant) << " ms (with temporary files "
            << Median(lftpSafeDistant) << " ms); time ratio " << ratios(distantRatios)
            << ", against lftp with temporary files " << ratios(distantSafeRatios)
            << "; lftp mirror -R --parallel=3 " << Median(mirrorDistant) << " ms, time ratio "
            << ratios(mirrorRatios) << '\n';
    }
    if (runTls) {
        out << "(d) over TLS, 512 MiB: Kestrane " << Median(oursTlsBig) << " ms, curl "
            << Median(curlTlsBig) << " ms; throughput ratio " << ratios(tlsBigRatios)
            << "; 1,000 x 4 KiB: Kestrane " << Median(oursTlsSmall) << " ms, lftp mput "
            << Median(lftpTlsSmall) << " ms; time ratio " << ratios(tlsSmallRatios) << '\n';
    }
    if (runSsh) {
        out << "(e) over SFTP, 512 MiB: Kestrane " << Median(oursSshBig) << " ms, curl "
            << Median(curlSshBig) << " ms, sftp " << Median(sftpSshBig)
            << " ms; throughput ratio to curl " << ratios(sshBigCurlRatios) << ", to sftp "
            << ratios(sshBigSftpRatios) << "; 1,000 x 4 KiB: Kestrane " << Median(oursSshSmall)
            << " ms, sftp put " << Median(sftpSshSmall) << " ms; time ratio "
            << ratios(sshSmallRatios) << '\n';
    }
    // Matches curl_global_init at the start; it runs only when every case got through, since a
    // failed start returns 1 earlier.
    curl_global_cleanup();
    return 0;
}
