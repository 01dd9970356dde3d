#include "SingleInstance.h"

#include "app/Version.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QLocalSocket>
#include <QLockFile>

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

} // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent) : QObject(parent) {
    const QString identity = QStringLiteral("Kestrane %1.%2|%3|%4")
                                 .arg(kVersionMajor)
                                 .arg(kVersionMinor)
                                 .arg(UserName(), QDir(dataFolder).absolutePath());
    const QByteArray digest =
        QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    m_serverName = QStringLiteral("kestrane-") + QString::fromLatin1(digest);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this,
                    [this, socket] { ReadHandOver(socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

SingleInstance::~SingleInstance() {
    m_server.close();
}

bool SingleInstance::Claim(const QString& commandLine) {
    // Two starts at the same moment must not both become the running instance.
    QLockFile lock(QDir::temp().filePath(m_serverName + QStringLiteral(".lock")));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(kHandOverTimeoutMs))
        return false;
    if (HandOver(commandLine))
        return false;
    return Listen();
}

bool SingleInstance::HandOver(const QString& commandLine) {
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(kHandOverTimeoutMs))
        return false;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << commandLine;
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
    QString commandLine;
    stream >> commandLine;
    if (!stream.commitTransaction())
        return; // the rest of the message is still on its way
    socket->write(QByteArray(1, kAcknowledge));
    socket->flush();
    emit handOverReceived(commandLine);
}

} // namespace kestrane
