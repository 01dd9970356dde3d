#pragma once

#include "remote/RemoteJob.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>

// Jobs that bring back more than a result: a folder's listing, a file's size, a file's text.
namespace kestrane {

// An entry of a folder as the upload run and the site browser use it.
struct FolderEntry {
    QString name;
    QDateTime date;
    qint64 size = 0;
    int kind = 0; // 1 folder, 0 file
};

class ListJob : public RemoteJob {
    Q_OBJECT
public:
    explicit ListJob(QString folder, QObject* parent = nullptr)
        : RemoteJob(parent), m_folder(std::move(folder)) {}
    ~ListJob() override { Stop(); }
    const QString& Folder() const { return m_folder; }
    // Once finished.
    const RemoteEntries& Entries() const { return m_entries; }
    QList<FolderEntry> Contents() const;
    QStringList Subfolders() const;

protected:
    RemoteResult Run(RemoteSession& session) override;

private:
    const QString m_folder;
    RemoteEntries m_entries;
};

// The size and time of one remote file; a size of -1 when there is none.
class FileInfoJob : public RemoteJob {
    Q_OBJECT
public:
    explicit FileInfoJob(QString path, QObject* parent = nullptr)
        : RemoteJob(parent), m_path(std::move(path)) {}
    ~FileInfoJob() override { Stop(); }
    qint64 Size() const { return m_size; }
    const QDateTime& Modified() const { return m_modified; }

protected:
    RemoteResult Run(RemoteSession& session) override {
        return session.FileInfo(m_path, m_size, m_modified);
    }

private:
    const QString m_path;
    qint64 m_size = -1;
    QDateTime m_modified;
};

// A remote file read whole into memory (for viewing and editing), up to a size beyond which
// the read fails rather than filling the memory.
class ReadFileJob : public RemoteJob {
    Q_OBJECT
public:
    static constexpr qint64 kMaxSize = qint64(64) * 1024 * 1024;
    explicit ReadFileJob(QString path, QObject* parent = nullptr)
        : RemoteJob(parent), m_path(std::move(path)) {}
    ~ReadFileJob() override { Stop(); }
    const QByteArray& Contents() const { return m_contents; }

protected:
    RemoteResult Run(RemoteSession& session) override;

private:
    const QString m_path;
    QByteArray m_contents;
};

} // namespace kestrane
