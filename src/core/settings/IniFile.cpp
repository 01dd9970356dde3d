/*
 * Keeps the parsed settings document in step with the file on disk. Refresh compares a stat
 * snapshot (device, inode, size, modification time in nanoseconds) with the one taken at the last
 * read and parses again only when they differ. Change refreshes, edits the document, replaces the
 * file whole and then takes a new snapshot.
 */
#include "settings/IniFile.h"

#include "settings/AtomicFile.h"
#include "text/TextEncoding.h"

#include <QFile>
#include <sys/stat.h>

namespace kestrane {

IniFile::Identity IniFile::Identify() const {
    struct stat status {};
    if (::stat(QFile::encodeName(m_path).constData(), &status) != 0)
        return {};
    return {true, status.st_dev, status.st_ino, qint64(status.st_size),
            qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

void IniFile::Refresh() {
    const Identity now = Identify();
    if (m_loaded && now == m_identity)
        return;
    m_loaded = true;
    m_identity = now;
    if (!m_problem.isEmpty())
        return; // once unreadable, what is in memory stands for the rest of the run
    if (!now.exists) {
        m_doc = {};
        return;
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_problem = QStringLiteral("Le fichier « %1 » ne peut pas être ouvert (%2).")
                        .arg(m_path, file.errorString());
        return;
    }
    const std::optional<QString> text = DecodeFileTextStrictly(file.readAll());
    if (!text) {
        m_problem = QStringLiteral("Le contenu du fichier « %1 » ne peut pas être décodé : il "
                                   "annonce un codage que ses octets ne suivent pas.")
                        .arg(m_path);
        return;
    }
    m_doc = IniDocument::Parse(*text);
}

const IniDocument& IniFile::Document() {
    Refresh();
    return m_doc;
}

bool IniFile::Change(const std::function<void(IniDocument&)>& change, QString* error) {
    Refresh();
    // The change is applied before the problem check, so it still reaches the in-memory document
    // when the file cannot be read.
    change(m_doc);
    if (!m_problem.isEmpty()) {
        if (error)
            *error = m_problem;
        return false;
    }
    QString why;
    if (!ReplaceFileWhole(m_path, m_doc.Serialize().toUtf8(), &why)) {
        if (error)
            *error =
                QStringLiteral("Le fichier « %1 » ne peut pas être écrit (%2).").arg(m_path, why);
        return false;
    }
    // A snapshot of the file just written keeps the next Refresh from parsing it again. After a
    // failed write the snapshot stays that of the untouched old file, so the unwritten change
    // stays in memory.
    m_identity = Identify();
    return true;
}

} // namespace kestrane
