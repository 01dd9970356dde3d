#include "SingleInstance.h"

#include "app/Version.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kestrane {

namespace {

constexpr int kHandOverTimeoutMs = 3000;
constexpr char kAcknowledge = '\x06';

QString UserName() {
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    return user;
}

// A folder that is this user's alone: nobody else can put a socket there or read one.
bool IsPrivateFolder(const QString& folder) {
    struct stat status {};
    return !folder.isEmpty() && ::lstat(QFile::encodeName(folder).constData(), &status) == 0 &&
           S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

// Whether the other end of a local connection runs as this user.
bool SameUser(const QLocalSocket& socket) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) ==
               0 &&
           peer.uid == ::geteuid();
}

// Where the socket and its lock go: the session's runtime folder, else a folder of the user's
// own in the shared temporary folder, else the data folder. A socket in the shared temporary
// folder under a name anyone can work out let another user stop the program from starting
// and receive the files it was given.
QString SocketFolder(const QString& dataFolder) {
    // A socket's path has room for 107 bytes.
    constexpr qsizetype kRoom = sizeof(sockaddr_un::sun_path) - 1 - 26;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (IsPrivateFolder(runtime) && QFile::encodeName(runtime).size() <= kRoom)
        return runtime;
    const QString own = QDir::temp().filePath(QStringLiteral("kestrane-%1").arg(::geteuid()));
    if (!QFileInfo::exists(own) && QDir().mkdir(own))
        ::chmod(QFile::encodeName(own).constData(), 0700);
    if (IsPrivateFolder(own))
        return own;
    if (IsPrivateFolder(dataFolder) && QFile::encodeName(dataFolder).size() <= kRoom)
        return dataFolder;
    return {};
}

} // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent) : QObject(parent) {
    const QString identity = QStringLiteral("Kestrane %1.%2|%3|%4")
                                 .arg(kVersionMajor)
                                 .arg(kVersionMinor)
                                 .arg(UserName(), QDir(dataFolder).absolutePath());
    const QByteArray digest =
        QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    const QString folder = SocketFolder(dataFolder);
    if (!folder.isEmpty())
        m_serverName = folder + QStringLiteral("/kestrane-") + QString::fromLatin1(digest);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) {
            if (!SameUser(*socket)) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            connect(socket, &QLocalSocket::readyRead, this,
                    [this, socket] { ReadHandOver(socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

SingleInstance::~SingleInstance() {
    m_server.close();
}

bool SingleInstance::Claim(const QStringList& paths) {
    // Without a private place this start runs on its own, handing nothing to anybody.
    if (m_serverName.isEmpty())
        return true;
    // Two starts at the same moment must not both become the running instance.
    QLockFile lock(m_serverName + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(kHandOverTimeoutMs))
        return false;
    if (HandOver(paths))
        return false;
    return Listen();
}

bool SingleInstance::HandOver(const QStringList& paths) {
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(kHandOverTimeoutMs))
        return false;
    if (!SameUser(socket))
        return false; // not ours: nothing is handed to it
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << paths;
    socket.write(message);
    socket.flush();
    // The text must have been taken before this start ends.
    while (socket.bytesAvailable() == 0) {
        if (!socket.waitForReadyRead(kHandOverTimeoutMs))
            break;
    }
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::Listen() {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server.listen(m_serverName))
        return true;
    // A socket left by an instance that crashed: nobody answered on it, so it can go.
    QLocalServer::removeServer(m_serverName);
    return m_server.listen(m_serverName);
}

void SingleInstance::ReadHandOver(QLocalSocket* socket) {
    QDataStream stream(socket);
    stream.startTransaction();
    QStringList paths;
    stream >> paths;
    if (!stream.commitTransaction())
        return; // the rest of the message is still on its way
    socket->write(QByteArray(1, kAcknowledge));
    socket->flush();
    emit handOverReceived(paths);
}

} // namespace kestrane
