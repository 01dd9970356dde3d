/*
 * Runs the folder-listing and whole-file-read jobs on the worker thread and turns a finished
 * listing into the shapes the rest of the program reads. ListJob fills its entries from the
 * session, then has folder links resolved; Contents and Subfolders read those entries on the job's
 * thread once `finished` was emitted. ReadFileJob gathers the download in memory and turns an
 * overflow into a TooLarge failure.
 */
#include "remote/RemoteJobs.h"

#include "remote/FolderLinks.h"
#include "remote/RemoteResult.h"

namespace kestrane {

RemoteResult ListJob::Run(RemoteSession& session) {
    const RemoteResult result = session.List(m_folder, m_entries);
    // Link resolution runs only after a listing that succeeded.
    if (result.Ok())
        ResolveFolderLinks(session, m_folder, m_entries);
    return result;
}

QList<FolderEntry> ListJob::Contents() const {
    QList<FolderEntry> contents;
    contents.reserve(m_entries.size());
    for (const RemoteEntry& entry : m_entries)
        contents.append({entry.name, entry.modified, entry.size, entry.IsFolder() ? 1 : 0});
    return contents;
}

QStringList ListJob::Subfolders() const {
    QStringList names;
    for (const RemoteEntry& entry : m_entries) {
        if (entry.IsFolder())
            names.append(entry.name);
    }
    return names;
}

RemoteResult ReadFileJob::Run(RemoteSession& session) {
    bool tooLarge = false;
    const RemoteResult result = session.Download(
        m_path,
        [&](const char* data, qsizetype size) {
            // A chunk that would carry the total past kMaxSize is not appended; the flag records
            // why the callback said no.
            if (m_contents.size() + size > kMaxSize) {
                tooLarge = true;
                return false;
            }
            m_contents.append(data, size);
            return true;
        },
        ProgressReporter());
    // The flag wins over whatever Download returned, and the partial bytes are dropped; with
    // kMaxSize at 64 MiB the message reads "64 Mo".
    if (tooLarge) {
        m_contents.clear();
        return Failure(RemoteError::TooLarge,
                       QStringLiteral("Le fichier est trop grand pour être ouvert ici (plus de "
                                      "%1 Mo).")
                           .arg(kMaxSize / (1024 * 1024)));
    }
    return result;
}

} // namespace kestrane
