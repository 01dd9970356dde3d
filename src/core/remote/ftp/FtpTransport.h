#pragma once

#include "remote/RemoteSession.h"
#include "remote/ServerChecksum.h"
#include "remote/curl/CurlDriver.h"

#include <QElapsedTimer>
#include <QList>
#include <QStringList>

namespace kestrane {

// FTP over libcurl: "ftp://host/%2F..." addresses, the session's features (FEAT: whether it
// lists with MLSD), commands and their reply codes, listings in MLSD or LIST.
class FtpTransport final : public RemoteSession {
public:
    explicit FtpTransport(RemoteSettings settings);
    ~FtpTransport() override;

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
    RemoteResult Checksum(const QString& path, QCryptographicHash::Algorithm& algorithm,
                          QByteArray& digest) override;
    RemoteResult RetrieveFrom(const QString& path, qint64 offset, const WriteFn& write,
                              const ProgressFn& progress, qint64 knownSize) override;
    QString LastResponse() const override { return m_lastReply.join(QLatin1Char('\n')); }
    QStringList ReplyMemory() const override { return m_lastReply; }
    void SetReplyMemory(const QStringList& reply) override { m_lastReply = reply; }

    bool SupportsMlsd() const { return m_mlsd; }
    // An absolute server path for a path relative to the current folder.
    QString Resolve(const QString& path) const;

protected:
    void Wake() override { m_driver.Wake(); }

private:
    // A download from byte `offset` (0: the whole file).
    RemoteResult Receive(const QString& path, qint64 offset, const WriteFn& write,
                         const ProgressFn& progress, qint64 knownSize);
    // A send, or with `append` the rest of a file added to its end.
    RemoteResult Send(QIODevice& source, qint64 size, const QString& path,
                      const ProgressFn& progress, bool* dataSent, bool append);
    struct Operation; // a driver request with the FTP path it works on
    RemoteResult Perform(Operation& operation);
    RemoteResult PerformOnce(Operation& operation);
    // Each command is an operation of its own, so that the next is sent only after the one
    // before was accepted (an RNTO after a refused RNFR would only draw a "503" from the server).
    RemoteResult RunCommands(const QStringList& commands, int expectedClass);
    QByteArray UrlFor(const QString& absolutePath, bool folder) const;
    void OnReplyLine(const QString& line);
    void ReadFeatures();

    CurlDriver m_driver;
    mutable QByteArray m_urlPrefix; // scheme, host and port, made once
    bool m_connected = false;
    bool m_mlsd = false;
    QString m_askModes;        // the OPTS MLST that turns the permissions on, when offered
    ServerChecksum m_checksum; // how the server tells a file's checksum, if it does
    QString m_home = QStringLiteral("/");
    QString m_current = QStringLiteral("/");
    QElapsedTimer m_idle;
    // Replies of the operation in progress: finished replies (all lines of each), and the lines
    // of the one being read.
    QList<QStringList> m_replies;
    QStringList m_partialReply;
    QStringList m_lastReply;
};

} // namespace kestrane
