#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace kestrane {

// Only one instance of the program works with a data folder at a time. A later start hands its
// command line to the running instance through a local socket and ends; the running instance
// is told to come to the front and receives the text.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The socket name is keyed on the program, its version, the user and the data folder, so
    // that another version or a portable copy elsewhere is another instance; the socket is in
    // a folder only this user can enter, and a peer of another user is refused both ways.
    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Becomes the running instance, or, when one already runs, hands `paths` to it (even
    // an empty one, which only brings its window forward). True when this start became the
    // running instance; false when it handed over (or could not do either) and must end.
    bool Claim(const QStringList& paths);

    // The socket's full path; empty when no private place was found (the program then runs
    // on its own).
    const QString& ServerName() const { return m_serverName; }

signals:
    // A later start asked the running instance to come forward and gave its command line.
    void handOverReceived(const QStringList& paths);

private:
    bool HandOver(const QStringList& paths);
    bool Listen();
    void ReadHandOver(class QLocalSocket* socket);

    QString m_serverName;
    QLocalServer m_server;
};

} // namespace kestrane
