#pragma once

#include "remote/RemoteNames.h"
#include "remote/RemoteSession.h"
#include "remote/curl/CurlDriver.h"
#include "remote/curl/SshHostKey.h"

#include <QElapsedTimer>

namespace kestrane {

// SFTP over libcurl's SSH backend: "sftp://host/path" addresses, the host key checked before
// the login, a password or a private key, folder and file commands as libcurl's SFTP "quote"
// commands, listings in the long form OpenSSH gives (read like an FTP LIST). A rename onto an
// existing file is refused by OpenSSH: the safe send moves the old version aside first.
//
// The account's start folder is the top of what the session shows ("/"), as FTP hosts that
// keep each account in its own folder show it: a profile's folders ("/www") mean the same over
// FTP and SFTP on such a host, and the site is read from the account's folder, not from the
// server's root.
class SftpTransport final : public RemoteSession {
public:
    explicit SftpTransport(RemoteSettings settings);
    ~SftpTransport() override;

    RemoteCapabilities Capabilities() const override;
    RemoteResult Connect() override;
    bool IsConnected() const override { return m_connected; }
    void Disconnect() override;
    QString HomePath() const override { return m_home; }
    QString CurrentFolder() const override { return m_current; }
    RemoteResult ChangeFolder(const QString& path) override;
    RemoteResult List(const QString& folder, RemoteEntries& entries,
                      EmptyListing empty = EmptyListing::Verify) override;
    RemoteResult IsFolder(const QString& path) override;
    RemoteResult MakeFolder(const QString& path) override;
    RemoteResult RemoveFolder(const QString& path) override;
    RemoteResult DeleteFile(const QString& path) override;
    RemoteResult Rename(const QString& from, const QString& to) override;
    RemoteResult SetMode(const QString& path, int mode) override;
    RemoteResult FileInfo(const QString& path, qint64& size, QDateTime& modified) override;
    RemoteResult Store(QIODevice& source, qint64 size, const QString& path,
                       const ProgressFn& progress, bool* dataSent) override;
    RemoteResult Append(QIODevice& source, qint64 size, const QString& path,
                        const ProgressFn& progress, bool* dataSent) override;
    RemoteResult Retrieve(const QString& path, const WriteFn& write, const ProgressFn& progress,
                          qint64 knownSize) override;
    RemoteResult RetrieveFrom(const QString& path, qint64 offset, const WriteFn& write,
                              const ProgressFn& progress, qint64 knownSize) override;
    // What the server said of the last failure ("Permission denied"); SFTP has no replies.
    QString LastResponse() const override { return m_lastStatus; }
    QStringList ReplyMemory() const override { return {m_lastStatus}; }
    void SetReplyMemory(const QStringList& reply) override { m_lastStatus = reply.value(0); }

protected:
    void Wake() override { m_driver.Wake(); }

private:
    // A download from byte `offset` (0: the whole file).
    RemoteResult Receive(const QString& path, qint64 offset, const WriteFn& write,
                         const ProgressFn& progress, qint64 knownSize);
    // A send, or with `append` the rest of a file added to its end.
    RemoteResult Send(QIODevice& source, qint64 size, const QString& path,
                      const ProgressFn& progress, bool* dataSent, bool append);
    struct Operation; // a driver request with the server path it works on
    RemoteResult Perform(Operation& operation);
    RemoteResult PerformOnce(Operation& operation);
    RemoteResult Failed(int code);
    // One of libcurl's SFTP commands ("mkdir", "rm", "rename"...) on full paths.
    RemoteResult RunCommand(const QString& verb, const QStringList& paths);
    QByteArray UrlFor(const QString& absolutePath, bool folder) const;
    QString Resolve(const QString& path) const { return ResolveRemotePath(m_current, path); }
    // The server's own path for a path the session shows.
    QString OnServer(const QString& shown) const;

    CurlDriver m_driver;
    SshHostKeyCheck m_hostKey;
    QByteArray m_keyFile;
    QByteArray m_passphrase;
    mutable QByteArray m_urlPrefix; // scheme, host and port, made once
    bool m_connected = false;
    QString m_home = QStringLiteral("/");    // as shown
    QString m_current = QStringLiteral("/"); // as shown
    QString m_start = QStringLiteral("/");   // the account's start folder on the server
    QString m_lastStatus;
    QElapsedTimer m_idle;
};

} // namespace kestrane
