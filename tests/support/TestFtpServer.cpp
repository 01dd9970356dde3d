/*
 * Runs a Python fixture script as a child process serving a temporary folder, and turns its
 * startup output into connection settings for tests. Start makes the folder, launches the script
 * and reads stdout lines until "READY <port> [address]". It records certificate, host key, user
 * key and log path lines seen on the way. A failure records why and stops the process. Stop, which
 * the destructor also calls, ends the process and clears the port. Vsftpd and sshd serve a random
 * system user, so GrantFilesToServer gives that user the served files.
 */
#include "TestFtpServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <unistd.h>

namespace {

const QString kPassword = QStringLiteral("Kes-test-42");
constexpr int kStartTimeoutMs = 20000;

QString FixtureScript(TestFtpServer::Kind kind) {
    QString name;
    switch (kind) {
    case TestFtpServer::Kind::Pyftpdlib:
        name = QStringLiteral("pyftpd_server.py");
        break;
    case TestFtpServer::Kind::Vsftpd:
        name = QStringLiteral("vsftpd_server.py");
        break;
    case TestFtpServer::Kind::Hostile:
        name = QStringLiteral("hostile_ftp_server.py");
        break;
    case TestFtpServer::Kind::SlowLink:
        name = QStringLiteral("slow_link_server.py");
        break;
    case TestFtpServer::Kind::Sshd:
        name = QStringLiteral("sshd_server.py");
        break;
    }
    return QDir(QStringLiteral(KESTRANE_FIXTURES_DIR)).filePath(name);
}

} // namespace

// Names look like "kftp" followed by eight zero-padded hex digits, so two servers started together
// are unlikely to share a user.
TestFtpServer::TestFtpServer(Kind kind, QStringList options)
    : m_kind(kind), m_options(std::move(options)) {
    // vsftpd and sshd serve a system user, made for this server alone and removed with it.
    if (kind == Kind::Vsftpd || kind == Kind::Sshd)
        m_user = QStringLiteral("kftp%1").arg(QRandomGenerator::global()->generate(), 8, 16,
                                              QLatin1Char('0'));
    else
        m_user = QStringLiteral("kestrane");
}

// Only Pyftpdlib and Hostile run without root; the other three require an effective user id of 0.
bool TestFtpServer::Available(Kind kind) {
    return (kind != Kind::Vsftpd && kind != Kind::SlowLink && kind != Kind::Sshd) ||
           ::geteuid() == 0;
}

TestFtpServer::~TestFtpServer() {
    Stop();
}

QString TestFtpServer::KindName(Kind kind) {
    switch (kind) {
    case Kind::Pyftpdlib:
        return QStringLiteral("pyftpdlib");
    case Kind::Vsftpd:
        return QStringLiteral("vsftpd");
    case Kind::Hostile:
        return QStringLiteral("hostile");
    case Kind::Sshd:
        return QStringLiteral("sshd");
    case Kind::SlowLink:
        break;
    }
    return QStringLiteral("slow link");
}

// Tries the first two kinds of the enumeration, leaving a slot empty when its kind is unavailable.
// If either fails to start, the returned empty pair destroys any server already started, whose
// destructor stops it.
TestFtpServer::Pair TestFtpServer::StartBothKinds(QString* error) {
    Pair servers;
    for (int kind = 0; kind < 2; ++kind) {
        if (!Available(static_cast<Kind>(kind))) {
            qInfo("vsftpd needs root: its rows are skipped");
            continue;
        }
        servers[kind] = std::make_unique<TestFtpServer>(static_cast<Kind>(kind));
        if (!servers[kind]->Start(error))
            return {};
    }
    return servers;
}

QString TestFtpServer::User() const {
    return m_user;
}

kestrane::RemoteProtocol TestFtpServer::Protocol() const {
    if (m_kind == Kind::Sshd)
        return kestrane::RemoteProtocol::Sftp;
    // Reads the word after "--tls": "implicit" gives implicit TLS and any other word explicit TLS.
    // No "--tls", or "--tls" as the last option, gives plain FTP. Sshd is always SFTP.
    const qsizetype tls = m_options.indexOf(QStringLiteral("--tls"));
    if (tls < 0 || tls + 1 >= m_options.size())
        return kestrane::RemoteProtocol::Ftp;
    return m_options[tls + 1] == QLatin1String("implicit")
               ? kestrane::RemoteProtocol::FtpImplicitTls
               : kestrane::RemoteProtocol::FtpExplicitTls;
}

QString TestFtpServer::ProtocolLog() const {
    QFile log(m_logPath);
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

kestrane::RemoteSettings TestFtpServer::Settings() const {
    kestrane::RemoteSettings settings;
    settings.protocol = Protocol();
    settings.host = Host();
    settings.port = Port();
    settings.user = User();
    settings.password = Password();
    return settings;
}

kestrane::ConnectionProfile TestFtpServer::Profile() const {
    kestrane::ConnectionProfile profile;
    profile.protocol = Protocol();
    profile.server = Host();
    profile.port = Port();
    profile.login = User();
    profile.password = Password();
    return profile;
}

QString TestFtpServer::Password() const {
    return kPassword;
}

// Empty until Start has made the temporary folder.
QString TestFtpServer::RootPath() const {
    return m_dir ? m_dir->filePath(QStringLiteral("root")) : QString();
}

QString TestFtpServer::Url(const QString& path) const {
    return QStringLiteral("%1://%2:%3/%4")
        .arg(m_kind == Kind::Sshd ? QStringLiteral("sftp") : QStringLiteral("ftp"), Host())
        .arg(m_port)
        .arg(path);
}

// Every failure path runs Stop through the lambda and puts the kind's name before the reason, as
// in "vsftpd: cannot run /usr/bin/python3".
bool TestFtpServer::Start(QString* error) {
    const auto failed = [&](const QString& why) {
        if (error)
            *error = KindName(m_kind) + QStringLiteral(": ") + why;
        Stop();
        return false;
    };

    // Replacing the temporary folder on a second Start removes the previous one, since
    // QTemporaryDir deletes its folder when destroyed by default.
    m_dir =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kestrane-ftp-XXXXXX"));
    if (!m_dir->isValid() || !QDir(m_dir->path()).mkdir(QStringLiteral("root")))
        return failed(QStringLiteral("cannot create the served folder"));
    // The vsftpd user must be able to reach its root through the temporary folder.
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                             QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                             QFile::ExeGroup);

    // Standard error passes through to the test's own output, while standard output is kept for
    // the startup lines read below.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The hostile script gets only the extra options, while the others first get the served
    // folder, user and password.
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    m_kind == Kind::Hostile
                        ? QStringList{FixtureScript(m_kind)} + m_options
                        : QStringList{FixtureScript(m_kind), RootPath(), User(), Password()} +
                              m_options);
    if (!m_process.waitForStarted(kStartTimeoutMs))
        return failed(QStringLiteral("cannot run /usr/bin/python3"));

    // One twenty-second budget covers the whole wait for READY, not each line.
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!deadline.hasExpired()) {
        if (!m_process.canReadLine() &&
            !m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            if (line.startsWith(QLatin1String("READY "))) {
                // "READY <port>", or "READY <port> <address>" for a server elsewhere.
                const QStringList words = line.mid(6).split(QLatin1Char(' '));
                // A port that is not a number converts to 0. The host stays as set before unless
                // an address follows.
                m_port = static_cast<quint16>(words[0].toUInt());
                if (words.size() > 1)
                    m_host = words[1];
                return true;
            }
            if (line.startsWith(QLatin1String("FAILED ")))
                return failed(line.mid(7));
            if (line.startsWith(QLatin1String("CERT ")))
                m_certificate = line.mid(5);
            if (line.startsWith(QLatin1String("HOSTKEY ")))
                m_hostKey = line.mid(8);
            if (line.startsWith(QLatin1String("KEY ")))
                m_userKey = line.mid(4);
            if (line.startsWith(QLatin1String("LOG ")))
                m_logPath = line.mid(4);
        }
    }
    return failed(QStringLiteral("the server did not start"));
}

// Asks the process to end, waits up to five seconds, then kills it and waits up to two more. The
// port is cleared even when no process was running.
void TestFtpServer::Stop() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    m_port = 0;
}

void TestFtpServer::GrantFilesToServer() {
    if ((m_kind != Kind::Vsftpd && m_kind != Kind::Sshd) || !m_dir)
        return;
    // "user:" with an empty group makes chown set the group to the user's login group, for the
    // whole served tree.
    QProcess::execute(QStringLiteral("chown"),
                      {QStringLiteral("-R"), m_user + QLatin1Char(':'), RootPath()});
}
