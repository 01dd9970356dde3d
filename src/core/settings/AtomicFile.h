#pragma once

#include <QByteArray>
#include <QString>

namespace kestrane {

// Who may read a file the program writes: the program's own files (settings with their
// passwords, journal, caches, working copies) are the user's alone; a file the user asked for
// (a download) gets the usual rights, or those of the file it replaces.
enum class FileAccess { Private, Ordinary };

// A file replaced whole: written under a short hidden temporary name beside its target, every
// write, the flush to the disk and the close checked, then renamed onto the target. The target
// is either the old file or the complete new one, never a cut one: on a full disk the write
// fails, the temporary file goes and the old file stays as it was. (Qt's QSaveFile renames a
// cut file into place when the last flush fails on a full disk.)
class WholeFileWriter {
public:
    explicit WholeFileWriter(QString path, FileAccess access = FileAccess::Private);
    ~WholeFileWriter(); // discards what was not committed
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    bool Open();
    bool IsOpen() const { return m_fd >= 0; }
    bool Write(const char* data, qint64 size);
    bool Write(const QByteArray& bytes) { return Write(bytes.constData(), bytes.size()); }
    // Puts the file in place. `sync` forces it to the disk first, so that a crash right after
    // cannot leave an empty file under the name; a scratch copy may skip that.
    enum class Sync { Yes, No };
    bool Commit(Sync sync = Sync::Yes);
    void Discard();
    // Why the last step failed, in French ("le disque est plein").
    const QString& ErrorString() const { return m_error; }

private:
    bool Fail(int error);

    QString m_path;
    FileAccess m_access;
    QString m_temporary;
    int m_fd = -1;
    QString m_error;
};

// Writes `contents` whole onto `path` as above. False (with a warning, and the reason in
// French in `error`) when the file system refused; the old file is then untouched.
bool ReplaceFileWhole(const QString& path, const QByteArray& contents, QString* error = nullptr,
                      FileAccess access = FileAccess::Private);

// What went wrong with a local file, in French, for an errno value.
QString LocalFileErrorText(int error);

} // namespace kestrane
