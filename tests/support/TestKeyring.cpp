/*
 * Builds a private D-Bus session with a gnome-keyring-daemon whose files live under a temporary
 * HOME, and reads or removes its entries with secret-tool. Start checks the tools, forks
 * dbus-daemon, reads its address and pid, and points this process's DBUS_SESSION_BUS_ADDRESS at
 * it. It then launches the keyring with Environment(), feeds it the unlock password on stdin, and
 * polls the bus until the secrets name is owned. Every child process shares Environment(). The
 * destructor ends the keyring first, then signals the bus by its pid.
 */
#include "TestKeyring.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>
#include <csignal>

namespace {

// Each wait on a child is bounded by this, and so is the whole polling loop in Start.
constexpr int kStartMs = 10000;

} // namespace

// dbus-daemon forked itself away from the launcher QProcess, so the bus can only be reached by its
// printed pid. m_busPid stays 0 when Start never read it, and then no signal is sent.
TestKeyring::~TestKeyring() {
    if (m_daemon) {
        m_daemon->terminate();
        if (!m_daemon->waitForFinished(3000))
            m_daemon->kill();
        m_daemon->waitForFinished(3000);
    }
    if (m_busPid > 0)
        ::kill(static_cast<pid_t>(m_busPid), SIGTERM);
}

// HOME and the XDG data and runtime folders all point inside m_home, so the keyring's files land
// in the temporary folder. DISPLAY is removed from what the children see.
QProcessEnvironment TestKeyring::Environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("run")));
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.remove(QStringLiteral("DISPLAY"));
    return environment;
}

bool TestKeyring::Start(QString* error) {
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // All three tools are checked before anything is started, so a missing one fails with its
    // name.
    for (const char* tool : {"dbus-daemon", "gnome-keyring-daemon", "secret-tool"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return fail(QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool)));
    if (!m_home.isValid())
        return fail(QStringLiteral("no temporary folder"));
    QDir(m_home.path()).mkpath(QStringLiteral("data"));
    QDir(m_home.path()).mkpath(QStringLiteral("run"));
    // The runtime folder must be owner-only (0700), as the XDG base directory rules require of
    // XDG_RUNTIME_DIR.
    QFile::setPermissions(m_home.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcess bus;
    // With --fork the launcher exits once the daemon has detached, so waitForFinished waits only
    // for the launcher. Both --print options write to descriptor 1: first the address line, then
    // the pid line.
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--fork"),
               QStringLiteral("--print-address=1"), QStringLiteral("--print-pid=1")});
    if (!bus.waitForFinished(kStartMs) || bus.exitCode() != 0)
        return fail(QStringLiteral("dbus-daemon did not start: ") +
                    QString::fromLocal8Bit(bus.readAllStandardError()));
    const QStringList printed =
        QString::fromLocal8Bit(bus.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    if (printed.size() < 2)
        return fail(QStringLiteral("dbus-daemon did not give its address"));
    m_address = printed[0].trimmed();
    m_busPid = printed[1].trimmed().toLongLong();
    // This process's own first use of the session bus then connects to this private bus instead of
    // the desktop's.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());

    m_daemon = std::make_unique<QProcess>();
    m_daemon->setProcessEnvironment(Environment());
    m_daemon->start(QStringLiteral("gnome-keyring-daemon"),
                    {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                     QStringLiteral("--components=secrets")});
    // --foreground keeps the daemon as m_daemon's child so the destructor can end it. --unlock
    // takes the password from standard input.
    if (!m_daemon->waitForStarted(kStartMs))
        return fail(QStringLiteral("gnome-keyring-daemon did not start"));
    // Written out now: there may be no event loop yet to do it later.
    m_daemon->write("mot de passe du trousseau");
    m_daemon->waitForBytesWritten(kStartMs);
    // Closing stdin marks the end of the password for the daemon.
    m_daemon->closeWriteChannel();

    // Ready once the keyring owns the Secret Service's name on the bus (asked with dbus-send:
    // this process may not have an application object yet).
    QElapsedTimer clock;
    clock.start();
    const auto owned = [this] {
        QProcess ask;
        ask.setProcessEnvironment(Environment());
        ask.start(QStringLiteral("dbus-send"),
                  {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                   QStringLiteral("--dest=org.freedesktop.DBus"),
                   QStringLiteral("/org/freedesktop/DBus"),
                   QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                   QStringLiteral("string:org.freedesktop.secrets")});
        // True only when dbus-send finishes in time and its reply contains "true".
        return ask.waitForFinished(kStartMs) && ask.readAllStandardOutput().contains("true");
    };
    // Polls every 50 ms. It gives up after kStartMs in all, or as soon as the daemon stops
    // running. The error then carries the daemon's state and whatever it printed.
    while (!owned()) {
        if (clock.elapsed() > kStartMs || m_daemon->state() != QProcess::Running)
            return fail(QStringLiteral("the keyring did not come up (%1): ")
                            .arg(m_daemon->state() == QProcess::Running ? u"still running"_qs
                                                                        : u"ended"_qs) +
                        QString::fromLocal8Bit(m_daemon->readAllStandardError() +
                                               m_daemon->readAllStandardOutput()));
        QThread::msleep(50);
    }
    return true;
}

// secret-tool's `verb` on the entry QtKeychain files the account under: its attributes are
// the service ("server") and the key ("user").
bool TestKeyring::SecretTool(const QString& verb, const QString& account, QString* out) const {
    QProcess tool;
    tool.setProcessEnvironment(Environment());
    tool.start(QStringLiteral("secret-tool"),
               {verb, QStringLiteral("server"), QStringLiteral("Kestrane"), QStringLiteral("user"),
                account});
    // True only if secret-tool finished within kStartMs with exit code 0. Its stdout is captured
    // either way.
    const bool ran = tool.waitForFinished(kStartMs) && tool.exitCode() == 0;
    if (out)
        *out = QString::fromUtf8(tool.readAllStandardOutput());
    return ran;
}

QString TestKeyring::Lookup(const QString& account) const {
    QString password;
    // The success flag is dropped, so a missing entry and a failed run both give an empty string.
    SecretTool(QStringLiteral("lookup"), account, &password);
    return password;
}

bool TestKeyring::Clear(const QString& account) const {
    return SecretTool(QStringLiteral("clear"), account, nullptr);
}
