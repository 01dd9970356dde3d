/*
 * Replaces a local file all at once. WholeFileWriter writes into a new file with a random name in
 * the target's folder and renames it onto the target only in Commit, so the target holds either
 * its old or its new contents. Open comes first, then Write, then Commit. Any failure, as well as
 * Discard or destruction, closes and unlinks the temporary file, and Fail keeps a French text for
 * the error. ReplaceFileWhole runs the three steps in turn.
 */
#include "settings/AtomicFile.h"

#include "app/LogCategories.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrane {

namespace {

// Short, so that a target whose name is near the file system's 255 bytes still has one.
QString TemporaryBeside(const QString& target) {
    const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
    // Without a slash the temporary goes in the current folder: "notes.txt" gives "./.kestrane-"
    // followed by 8 characters.
    const QString folder = slash < 0 ? QStringLiteral(".") : target.left(slash);
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString name = QStringLiteral("/.kestrane-");
    for (int i = 0; i < 8; ++i)
        name += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(36)]);
    return folder + name;
}

} // namespace

QString LocalFileErrorText(int error) {
    switch (error) {
    case ENOSPC:
        return QStringLiteral("le disque est plein");
    case EDQUOT:
        return QStringLiteral("le quota de disque est atteint");
    case EFBIG:
        return QStringLiteral("le fichier dépasse la taille permise");
    case EACCES:
    case EPERM:
        return QStringLiteral("accès refusé");
    case EROFS:
        return QStringLiteral("le disque n'accepte que la lecture");
    case ENAMETOOLONG:
        return QStringLiteral("le nom est trop long");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("le dossier n'existe pas");
    case EIO:
        return QStringLiteral("erreur d'entrée-sortie du disque");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

WholeFileWriter::WholeFileWriter(QString path, FileAccess access)
    : m_path(std::move(path)), m_access(access) {
    // A link is followed: the file it points to is the one replaced.
    const QFileInfo info(m_path);
    if (info.isSymLink() && !info.symLinkTarget().isEmpty())
        m_path = info.symLinkTarget();
}

WholeFileWriter::~WholeFileWriter() {
    Discard();
}

bool WholeFileWriter::Fail(int error) {
    m_error = LocalFileErrorText(error);
    qCWarning(lcFiles) << "cannot write" << m_path << std::strerror(error);
    Discard();
    return false;
}

bool WholeFileWriter::Open() {
    Discard();
    m_error.clear();
    // The system's mask applies to the ordinary rights; private files are the user's alone.
    const mode_t mode = m_access == FileAccess::Private ? 0600 : 0666;
    // Up to 100 names are tried. O_EXCL makes open fail with EEXIST when a name is already taken,
    // and only that error tries another name; any other error fails at once.
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_temporary = TemporaryBeside(m_path);
        m_fd = ::open(QFile::encodeName(m_temporary).constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (m_fd < 0 && errno != EEXIST)
            return Fail(errno);
    }
    if (m_fd < 0)
        return Fail(EEXIST);
    // A file the user keeps keeps the rights of the one it replaces.
    struct stat old {};
    if (m_access == FileAccess::Ordinary &&
        ::stat(QFile::encodeName(m_path).constData(), &old) == 0)
        ::fchmod(m_fd, old.st_mode & 07777);
    return true;
}

bool WholeFileWriter::Write(const char* data, qint64 size) {
    if (m_fd < 0)
        return false;
    // write may take fewer bytes than asked, so the loop moves on by what was written and retries
    // when interrupted.
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return Fail(errno);
        }
        data += written;
        size -= written;
    }
    return true;
}

bool WholeFileWriter::Commit(Sync sync) {
    if (m_fd < 0)
        return false;
    // A disk that is full or failing may only say so here.
    if (sync == Sync::Yes && ::fsync(m_fd) != 0 && errno != EINVAL && errno != ENOTSUP)
        return Fail(errno);
    const int fd = m_fd;
    // The descriptor is forgotten before close, so Discard never closes it a second time, whatever
    // close returns.
    m_fd = -1;
    // EINTR from close is treated as closed.
    if (::close(fd) != 0 && errno != EINTR) {
        const int error = errno;
        ::unlink(QFile::encodeName(m_temporary).constData());
        m_temporary.clear();
        return Fail(error);
    }
    if (::rename(QFile::encodeName(m_temporary).constData(),
                 QFile::encodeName(m_path).constData()) != 0) {
        const int error = errno;
        ::unlink(QFile::encodeName(m_temporary).constData());
        m_temporary.clear();
        return Fail(error);
    }
    // After the rename the temporary name no longer exists, so clearing it keeps the destructor's
    // Discard from unlinking that path.
    m_temporary.clear();
    return true;
}

void WholeFileWriter::Discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(QFile::encodeName(m_temporary).constData());
        m_temporary.clear();
    }
}

bool ReplaceFileWhole(const QString& path, const QByteArray& contents, QString* error,
                      FileAccess access) {
    WholeFileWriter file(path, access);
    // On any failed step, the writer's destructor removes the temporary file.
    if (!file.Open() || !file.Write(contents) || !file.Commit()) {
        if (error)
            *error = file.ErrorString();
        return false;
    }
    return true;
}

} // namespace kestrane
