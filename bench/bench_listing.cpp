// Reads a tree of 20 x 10 x 10 folders (2,221 with the top) with the site's full read, over one
// session and over four, on vsftpd and on pyftpdlib started on 127.0.0.1 and on pyftpdlib
// answering every command 10 ms late (a distant server), and times lftp's "find" on the same
// tree in the same run. Needs root (vsftpd runs as a system user).
// Run: build/.../bench/bench_listing
#include "TestFtpServer.h"
#include "remote/RemoteSession.h"
#include "remote/ftp/FtpTransport.h"
#include "site/SiteReader.h"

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

// The site's full read, as the browser does it, over `sessions` sessions; returns the number
// of folders seen, or -1.
int ReadTree(const TestFtpServer& server, int sessions, qint64& milliseconds) {
    FtpTransport session(server.Settings());
    SiteReadOptions options;
    options.sessions = sessions;
    QStringList keys;
    QElapsedTimer clock;
    clock.start();
    if (!ReadWholeSite(session, SiteBase{}, options, keys).Ok())
        return -1;
    milliseconds = clock.elapsed();
    return int(keys.size());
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
                           20,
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
        const qint64 lftp = TimeLftp(server);
        out << c.name << ": lftp find " << lftp << " ms";
        for (const int sessions : {1, 4}) {
            qint64 ours = 0;
            const int seen = ReadTree(server, sessions, ours);
            out << "; " << sessions << " session(s): " << seen << " of " << made << " folders in "
                << ours << " ms, ratio "
                << (lftp > 0 ? QString::number(double(ours) / double(lftp), 'f', 2)
                             : QStringLiteral("n/a"));
        }
        out << '\n';
        out.flush();
    }
    curl_global_cleanup();
    return 0;
}
