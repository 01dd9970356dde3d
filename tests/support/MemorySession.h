#pragma once

#include "remote/RemoteSession.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>

// A server held in memory, for testing what is built over the transport's operations without a
// network: files by absolute path, folders, a home folder, and failures planned per operation
// and path. Every operation that reaches the "server" is written to a log, failed ones marked,
// so that a test can check the order in which things were done. Like a transport, it refuses
// unsafe names before anything is done (nothing logged then), obeys the cancel token and the
// shield, and leaves what a stopped transfer wrote where it was writing.
class MemorySession final : public kestrane::RemoteSession {
public:
    using Site = QMap<QString, QByteArray>; // absolute path -> bytes

    enum class Operation {
        List,
        IsFolder, // and ChangeFolder
        MakeFolder,
        RemoveFolder,
        DeleteFile,
        Rename, // the fault's pattern is matched against the source
        FileInfo,
        Store,
        Retrieve
    };
    static constexpr int kForever = -1;
    // A planned failure: the next `count` operations of its kind on a path matching `pattern`
    // (an absolute path, "*" standing for any characters) fail with `error`. A transfer may
    // first move `afterBytes` bytes: a store leaves them in the file, as a server does when the
    // connection drops; a retrieve delivers them. With `error` None a retrieve just ends there,
    // as a server that closes the data connection early without a word.
    struct Fault {
        Operation operation;
        QString pattern;
        kestrane::RemoteError error = kestrane::RemoteError::Refused;
        int count = kForever;
        qint64 afterBytes = -1;
    };

    // Transfers move this many bytes at a time, the progress told after each: a test can stop
    // one midway with a few bytes.
    static constexpr qint64 kChunk = 4;

    MemorySession();
    ~MemorySession() override;

    // The server's content; the folders of every file are made too.
    void AddFile(const QString& path, const QByteArray& bytes);
    void AddFolder(const QString& path);
    void SetHome(const QString& path);
    // How a rename onto an existing file goes: Refuses refuses it (as OpenSSH's SFTP server),
    // anything else replaces the file.
    void SetRenameOver(kestrane::RemoteCapabilities::RenameOver behaviour) {
        m_renameOver = behaviour;
    }
    void FailOn(const Fault& fault) { m_faults.append(fault); }
    void FailOn(Operation operation, const QString& pattern,
                kestrane::RemoteError error = kestrane::RemoteError::Refused,
                int count = kForever) {
        FailOn({operation, pattern, error, count});
    }

    const Site& Files() const { return m_files; }
    QStringList Folders() const; // sorted
    // "STORE /www/.a.html.kestrane-part", "RENAME /a -> /b", "DELETE /x (failed)"...
    const QStringList& Log() const { return m_log; }
    // Called after each logged operation, with its log line, to look at the server's state in
    // the middle of a safe operation.
    std::function<void(const QString& line)> onOperation;

    // The transport's operations.
    kestrane::RemoteCapabilities Capabilities() const override {
        kestrane::RemoteCapabilities capabilities;
        capabilities.renameOver = m_renameOver;
        return capabilities;
    }
    kestrane::RemoteResult Connect() override;
    bool IsConnected() const override { return m_connected; }
    void Disconnect() override { m_connected = false; }
    QString HomePath() const override { return m_home; }
    QString CurrentFolder() const override { return m_current; }
    kestrane::RemoteResult ChangeFolder(const QString& path) override;
    kestrane::RemoteResult List(const QString& folder, kestrane::RemoteEntries& entries,
                                EmptyListing empty = EmptyListing::Verify) override;
    kestrane::RemoteResult IsFolder(const QString& path) override;
    kestrane::RemoteResult MakeFolder(const QString& path) override;
    kestrane::RemoteResult RemoveFolder(const QString& path) override;
    kestrane::RemoteResult DeleteFile(const QString& path) override;
    kestrane::RemoteResult Rename(const QString& from, const QString& to) override;
    kestrane::RemoteResult SetMode(const QString&, int) override { return {}; }
    kestrane::RemoteResult FileInfo(const QString& path, qint64& size,
                                    QDateTime& modified) override;
    kestrane::RemoteResult Store(QIODevice& source, qint64 size, const QString& path,
                                 const ProgressFn& progress, bool* dataSent) override;
    kestrane::RemoteResult Retrieve(const QString& path, const WriteFn& write,
                                    const ProgressFn& progress, qint64 knownSize) override;
    QString LastResponse() const override { return m_lastResponse; }
    QStringList ReplyMemory() const override { return {m_lastResponse}; }
    void SetReplyMemory(const QStringList& reply) override { m_lastResponse = reply.join(u'\n'); }

    // An absolute path, relative ones taken from the current folder, without a trailing "/".
    QString Resolve(const QString& path) const;

private:
    // The fault planned for this operation on this path, used up.
    std::optional<Fault> Due(Operation operation, const QString& path);
    // Logs the operation and returns its result: success, or the failure with `reply` when an
    // FTP server would give one (a refusal).
    kestrane::RemoteResult Done(const QString& line,
                                kestrane::RemoteError error = kestrane::RemoteError::None,
                                const QString& reply = {});
    bool HasFolder(const QString& path) const { return m_folders.contains(path); }
    bool HasParent(const QString& path) const;

    Site m_files;
    QSet<QString> m_folders;
    QString m_home = QStringLiteral("/");
    QString m_current = QStringLiteral("/");
    bool m_connected = false;
    kestrane::RemoteCapabilities::RenameOver m_renameOver =
        kestrane::RemoteCapabilities::RenameOver::Replaces;
    QList<Fault> m_faults;
    QStringList m_log;
    QString m_lastResponse;
};

Q_DECLARE_METATYPE(MemorySession::Fault)
Q_DECLARE_METATYPE(kestrane::RemoteError)
