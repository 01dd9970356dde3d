// Lists a tree of 20 x 10 x 10 folders (2,221 with the top) breadth-first over one session, on
// vsftpd and on pyftpdlib started on 127.0.0.1, and a tree of 5 x 10 x 10 (556) on pyftpdlib
// answering every command 10 ms late (a distant server), and times lftp's "find" on the same
// tree in the same run. Needs root (vsftpd runs as a system user).
// Run: build/.../bench/bench_listing
#include "TestFtpServer.h"
#include "ftp/FtpSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>
#include <curl/curl.h>

using namespace kestrane;

namespace {

int MakeTree(const QString& root, int top) {
    int folders = 1;
    for (int a = 0; a < top; ++a) {
        for (int b = 0; b < 10; ++b) {
            for (int c = 0; c < 10; ++c) {
                QDir().mkpath(QStringLiteral("%1/d%2/e%3/f%4").arg(root).arg(a).arg(b).arg(c));
                ++folders;
            }
            ++folders;
        }
        ++folders;
    }
    return folders;
}

// Breadth-first, as the site tree is read; returns the number of folders seen, or -1.
int ListTree(const TestFtpServer& server, qint64& milliseconds) {
    FtpSession session(server.Settings());
    QElapsedTimer clock;
    clock.start();
    QStringList level{QStringLiteral("/")};
    int folders = 0;
    while (!level.isEmpty()) {
        QStringList next;
        for (const QString& folder : std::as_const(level)) {
            ++folders;
            RemoteEntries entries;
            if (!session.List(folder, entries).Ok())
                return -1;
            for (const RemoteEntry& entry : std::as_const(entries)) {
                if (entry.IsFolder())
                    next.append((folder == QLatin1String("/") ? QString() : folder) +
                                QLatin1Char('/') + entry.name);
            }
        }
        level = next;
    }
    milliseconds = clock.elapsed();
    return folders;
}

qint64 TimeLftp(const TestFtpServer& server) {
    QElapsedTimer clock;
    clock.start();
    QProcess lftp;
    lftp.start(
        QStringLiteral("lftp"),
        {QStringLiteral("-u"), server.User() + QLatin1Char(',') + server.Password(),
         QStringLiteral("-p"), QString::number(server.Port()), QStringLiteral("-e"),
         QStringLiteral("set ftp:passive-mode on; set net:max-retries 1; find / > /dev/null; quit"),
         server.Host()});
    if (!lftp.waitForFinished(600000) || lftp.exitCode() != 0)
        return -1;
    return clock.elapsed();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    curl_global_init(CURL_GLOBAL_ALL);
    QTextStream out(stdout);
    struct Case {
        TestFtpServer::Kind kind;
        QStringList options;
        int top;
        const char* name;
    };
    const Case cases[] = {{TestFtpServer::Kind::Vsftpd, {}, 20, "vsftpd"},
                          {TestFtpServer::Kind::Pyftpdlib, {}, 20, "pyftpdlib"},
                          {TestFtpServer::Kind::Pyftpdlib,
                           {QStringLiteral("--reply-delay-ms"), QStringLiteral("10")},
                           5,
                           "pyftpdlib, replies 10 ms late"}};
    for (const Case& c : cases) {
        TestFtpServer server(c.kind, c.options);
        QString error;
        if (!server.Start(&error)) {
            out << error << '\n';
            return 1;
        }
        const int made = MakeTree(server.RootPath(), c.top);
        server.GrantFilesToServer();
        qint64 ours = 0;
        const int seen = ListTree(server, ours);
        const qint64 lftp = TimeLftp(server);
        out << c.name << ": " << seen << " of " << made << " folders listed in " << ours
            << " ms; lftp find " << lftp << " ms; ratio "
            << (lftp > 0 ? QString::number(double(ours) / double(lftp), 'f', 2)
                         : QStringLiteral("n/a"))
            << '\n';
        out.flush();
    }
    curl_global_cleanup();
    return 0;
}
