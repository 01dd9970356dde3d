/*
 * Simulates a file server in memory, with files kept by absolute path in a sorted map and folders
 * in a set that always holds "/". Each public operation first passes its names to Begin; a refusal
 * there returns unlogged. The path is then resolved against the current folder, and Due consumes
 * any planned fault. The path is checked against the map and the set. Finally Done records the
 * outcome in the log and in the last-response text. Store and Retrieve move data kChunk bytes at a
 * time, reporting progress and checking MustStop after each chunk.
 */
#include "MemorySession.h"

#include <QRegularExpression>

using namespace kestrane;

namespace {

const QString kNoSuchFile = QStringLiteral("550 No such file or directory.");
const QString kDenied = QStringLiteral("550 Permission denied.");

// Everything before the last slash, with "/" for top-level and slashless names: "/a/b" gives "/a",
// while "/a", "a" and "/" each give "/".
QString ParentOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// The folder itself or anything under it. The added slash keeps "/ab" out of "/a", and the root
// needs none since every absolute path starts with it.
bool Within(const QString& path, const QString& folder) {
    return path == folder ||
           path.startsWith(folder == QLatin1String("/") ? folder : folder + QLatin1Char('/'));
}

bool Matches(const QString& pattern, const QString& path) {
    QStringList parts = pattern.split(QLatin1Char('*'));
    for (QString& part : parts)
        part = QRegularExpression::escape(part);
    return QRegularExpression(QRegularExpression::anchoredPattern(parts.join(QStringLiteral(".*"))))
        .match(path)
        .hasMatch();
}

} // namespace

MemorySession::MemorySession() : RemoteSession(RemoteSettings{}) {
    m_folders.insert(QStringLiteral("/"));
}

MemorySession::~MemorySession() {
    StopWaking();
}

void MemorySession::AddFile(const QString& path, const QByteArray& bytes) {
    AddFolder(ParentOf(path));
    m_files.insert(path, bytes);
}

// Climbs parent by parent until it reaches a folder already known, which is at worst the root
// added by the constructor. With only "/" present, "/a/b/c" adds "/a/b/c", "/a/b" and "/a".
void MemorySession::AddFolder(const QString& path) {
    for (QString folder = path; !m_folders.contains(folder); folder = ParentOf(folder))
        m_folders.insert(folder);
}

void MemorySession::SetHome(const QString& path) {
    AddFolder(path);
    m_home = m_current = path;
}

QStringList MemorySession::Folders() const {
    QStringList folders(m_folders.cbegin(), m_folders.cend());
    folders.sort();
    return folders;
}

// With current folder "/www", "x//y/" becomes "/www/x//y/", then "/www/x/y/" after collapsing
// slashes, then "/www/x/y". A lone "/" keeps its slash.
QString MemorySession::Resolve(const QString& path) const {
    QString absolute =
        path.startsWith(QLatin1Char('/')) ? path : m_current + QLatin1Char('/') + path;
    static const QRegularExpression repeated(QStringLiteral("/{2,}"));
    absolute.replace(repeated, QStringLiteral("/"));
    if (absolute.size() > 1 && absolute.endsWith(QLatin1Char('/')))
        absolute.chop(1);
    return absolute;
}

// The first matching fault wins, in the order FailOn added them. A count of 2 is lowered to 1 on
// first use and removed on the second, while kForever is never lowered. The copy is taken before
// removeAt so the caller still gets the used-up fault.
std::optional<MemorySession::Fault> MemorySession::Due(Operation operation, const QString& path) {
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        Fault& fault = m_faults[i];
        if (fault.operation != operation || !Matches(fault.pattern, path))
            continue;
        const Fault due = fault;
        if (fault.count != kForever && --fault.count == 0)
            m_faults.removeAt(i);
        return due;
    }
    return std::nullopt;
}

bool MemorySession::HasParent(const QString& path) const {
    return path != QLatin1String("/") && HasFolder(ParentOf(path));
}

// Only Refused and NotFound carry the server text. The reply code is its first three characters,
// so "550 Permission denied." gives 550. Other errors leave the last response empty and the code
// 0. The log line is written before onOperation runs, so the callback sees it as Log().last().
RemoteResult MemorySession::Done(const QString& line, RemoteError error, const QString& reply) {
    RemoteResult result;
    if (error != RemoteError::None) {
        // Refusals come with a reply, as from an FTP server; a dropped connection says nothing.
        const bool answered = error == RemoteError::Refused || error == RemoteError::NotFound;
        m_lastResponse = answered ? reply : QString();
        result = Failure(error, FrenchErrorText(error, m_lastResponse));
        result.reply = answered ? m_lastResponse.left(3).toInt() : 0;
    } else {
        m_lastResponse = QStringLiteral("250 OK.");
    }
    m_log.append(result.Ok() ? line : line + QStringLiteral(" (failed)"));
    if (onOperation)
        onOperation(m_log.last());
    return result;
}

// Cancellation is checked before the state changes and is not logged. The current folder goes back
// to home only on a real reconnect, so a second Connect while connected keeps it.
RemoteResult MemorySession::Connect() {
    if (MustStop())
        return Failure(RemoteError::Cancelled);
    if (!m_connected)
        m_current = m_home;
    m_connected = true;
    return {};
}

// Goes through IsFolder, so it logs a "CWD" line and uses IsFolder faults. The current folder
// moves only on success.
RemoteResult MemorySession::ChangeFolder(const QString& path) {
    const RemoteResult result = IsFolder(path);
    if (result.Ok())
        m_current = Resolve(path);
    return result;
}

// Entries are cleared before anything else, so every failure leaves the list empty. Files come
// first in path order, then folders in set order. Sizes are the byte counts, and the EmptyListing
// argument is not consulted.
RemoteResult MemorySession::List(const QString& folder, RemoteEntries& entries, EmptyListing) {
    entries.clear();
    if (const RemoteResult refused = Begin({folder}, NameUse::InAddress); !refused.Ok())
        return refused;
    const QString path = Resolve(folder);
    const QString line = QStringLiteral("LIST ") + path;
    if (const auto fault = Due(Operation::List, path))
        return Done(line, fault->error, kDenied);
    if (!HasFolder(path))
        return Done(line, RemoteError::Refused, kNoSuchFile);
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
        if (ParentOf(it.key()) == path)
            entries.append({it.key().section(QLatin1Char('/'), -1),
                            RemoteEntry::Kind::File,
                            it.value().size(),
                            {},
                            {}});
    }
    for (const QString& sub : m_folders) {
        // The root is its own parent, so without the inequality listing "/" would include "/"
        // itself.
        if (sub != path && ParentOf(sub) == path)
            entries.append(
                {sub.section(QLatin1Char('/'), -1), RemoteEntry::Kind::Folder, 0, {}, {}});
    }
    return Done(line);
}

RemoteResult MemorySession::IsFolder(const QString& path) {
    if (const RemoteResult refused = Begin({path}); !refused.Ok())
        return refused;
    const QString folder = Resolve(path);
    const QString line = QStringLiteral("CWD ") + folder;
    if (const auto fault = Due(Operation::IsFolder, folder))
        return Done(line, fault->error, kDenied);
    return HasFolder(folder) ? Done(line) : Done(line, RemoteError::Refused, kNoSuchFile);
}

// Only one level is made: a missing parent is refused rather than created, unlike AddFolder. A
// file already at the path counts as existing.
RemoteResult MemorySession::MakeFolder(const QString& path) {
    if (const RemoteResult refused = Begin({path}); !refused.Ok())
        return refused;
    const QString folder = Resolve(path);
    const QString line = QStringLiteral("MKD ") + folder;
    if (const auto fault = Due(Operation::MakeFolder, folder))
        return Done(line, fault->error, kDenied);
    if (HasFolder(folder) || m_files.contains(folder))
        return Done(line, RemoteError::Refused, QStringLiteral("550 File exists."));
    if (!HasParent(folder))
        return Done(line, RemoteError::Refused, kNoSuchFile);
    m_folders.insert(folder);
    return Done(line);
}

// The root cannot be removed and gets the same reply as a missing folder. A folder with any file
// or subfolder under it is refused, so trees go away bottom-up.
RemoteResult MemorySession::RemoveFolder(const QString& path) {
    if (const RemoteResult refused = Begin({path}); !refused.Ok())
        return refused;
    const QString folder = Resolve(path);
    const QString line = QStringLiteral("RMD ") + folder;
    if (const auto fault = Due(Operation::RemoveFolder, folder))
        return Done(line, fault->error, kDenied);
    if (!HasFolder(folder) || folder == QLatin1String("/"))
        return Done(line, RemoteError::Refused, kNoSuchFile);
    const auto inside = [&](const QString& other) {
        return other != folder && Within(other, folder);
    };
    if (std::any_of(m_files.keyBegin(), m_files.keyEnd(), inside) ||
        std::any_of(m_folders.cbegin(), m_folders.cend(), inside))
        return Done(line, RemoteError::Refused, QStringLiteral("550 Directory not empty."));
    m_folders.remove(folder);
    return Done(line);
}

RemoteResult MemorySession::DeleteFile(const QString& path) {
    if (const RemoteResult refused = Begin({path}); !refused.Ok())
        return refused;
    const QString file = Resolve(path);
    const QString line = QStringLiteral("DELETE ") + file;
    if (const auto fault = Due(Operation::DeleteFile, file))
        return Done(line, fault->error, kDenied);
    // QMap::remove returns how many entries went, 0 when the path is a folder or absent, so
    // folders are never deleted here.
    if (!m_files.remove(file))
        return Done(line, RemoteError::Refused, kNoSuchFile);
    return Done(line);
}

// Checks run in a fixed order: fault on the source, then the source exists and is not the root,
// then the target's parent exists, the target is not a folder and the target is not inside the
// source. Renaming a file onto itself is refused by that last test, since a path is within itself.
RemoteResult MemorySession::Rename(const QString& from, const QString& to) {
    if (const RemoteResult refused = Begin({from, to}); !refused.Ok())
        return refused;
    const QString source = Resolve(from);
    const QString target = Resolve(to);
    const QString line = QStringLiteral("RENAME %1 -> %2").arg(source, target);
    if (const auto fault = Due(Operation::Rename, source))
        return Done(line, fault->error, kDenied);
    const bool file = m_files.contains(source);
    if (!file && (!HasFolder(source) || source == QLatin1String("/")))
        return Done(line, RemoteError::Refused, kNoSuchFile);
    if (!HasParent(target) || HasFolder(target) || Within(target, source))
        return Done(line, RemoteError::Refused, kDenied);
    // A folder is never renamed onto a file. A file replaces another one unless the behaviour is
    // set to Refuses.
    if (m_files.contains(target) &&
        (!file || m_renameOver == RemoteCapabilities::RenameOver::Refuses))
        return Done(line, RemoteError::Refused, QStringLiteral("550 File exists."));
    if (file) {
        m_files.insert(target, m_files.take(source));
        return Done(line);
    }
    // A folder takes everything within it along.
    const auto moved = [&](const QString& path) {
        // Swaps the source prefix for the target: moving "/a" to "/b" turns "/a/x/y" into
        // "/b/x/y".
        return target + path.mid(source.size());
    };
    // keys() and the QStringList take copies first, so inserting and removing entries does not
    // disturb the iteration.
    for (const QString& path : m_files.keys()) {
        if (Within(path, source))
            m_files.insert(moved(path), m_files.take(path));
    }
    for (const QString& path : QStringList(m_folders.cbegin(), m_folders.cend())) {
        if (Within(path, source)) {
            m_folders.remove(path);
            m_folders.insert(moved(path));
        }
    }
    return Done(line);
}

// The outputs are reset first, so every failure leaves size -1 and an invalid date. A folder or
// missing file gives NotFound rather than Refused. The date is never filled in.
RemoteResult MemorySession::FileInfo(const QString& path, qint64& size, QDateTime& modified) {
    size = -1;
    modified = QDateTime();
    if (const RemoteResult refused = Begin({path}, NameUse::InAddress); !refused.Ok())
        return refused;
    const QString file = Resolve(path);
    const QString line = QStringLiteral("SIZE ") + file;
    if (const auto fault = Due(Operation::FileInfo, file))
        return Done(line, fault->error, kDenied);
    if (!m_files.contains(file))
        return Done(line, RemoteError::NotFound, kNoSuchFile);
    size = m_files.value(file).size();
    return Done(line);
}

// A fault with negative afterBytes fails before any file is touched. Otherwise the transfer stops
// at min(afterBytes, size) and then reports the fault's error, with the partial bytes left in
// place.
RemoteResult MemorySession::Store(QIODevice& source, qint64 size, const QString& path,
                                  const ProgressFn& progress, bool* dataSent) {
    if (dataSent)
        *dataSent = false;
    if (const RemoteResult refused = Begin({path}, NameUse::InAddress); !refused.Ok())
        return refused;
    const QString file = Resolve(path);
    const QString line = QStringLiteral("STORE ") + file;
    const auto fault = Due(Operation::Store, file);
    if (fault && fault->afterBytes < 0)
        return Done(line, fault->error, kDenied);
    if (!HasParent(file) || HasFolder(file))
        return Done(line, RemoteError::Refused, kNoSuchFile);
    const qint64 stopAt = fault ? std::min(fault->afterBytes, size) : size;
    // Creates or empties the file before the first read, so with size 0 the loop never runs and an
    // empty file is stored and reported as a success.
    QByteArray& stored = m_files[file];
    stored.clear();
    TransferProgress step;
    step.fileSize = size;
    while (step.fileBytesDone < stopAt) {
        // With size 10 and afterBytes 6, reads of 4 then 2 bytes store 6 bytes, reporting 40 then
        // 60 percent. A short source read stops with LocalFile and keeps what was already stored.
        const QByteArray chunk = source.read(std::min(kChunk, stopAt - step.fileBytesDone));
        if (chunk.isEmpty())
            return Done(line, RemoteError::LocalFile);
        stored += chunk;
        if (dataSent)
            *dataSent = true;
        step.fileBytesDone = step.callBytesDone = stored.size();
        step.percent = static_cast<int>(step.fileBytesDone * 100 / size);
        if (progress)
            progress(step);
        // Where the data stops, what arrived stays: the transport does not clean up.
        if (MustStop())
            return Done(line, RemoteError::Cancelled);
    }
    // A fault whose error is None ends the store as a success with only the bytes moved so far. A
    // Refused fault is answered with the permission-denied text.
    return Done(line, fault ? fault->error : RemoteError::None, kDenied);
}

// Faults work as in Store, except the cut-off is measured against the stored bytes. A write
// callback returning false stops with LocalFile after the earlier chunks were already delivered.
RemoteResult MemorySession::Retrieve(const QString& path, const WriteFn& write,
                                     const ProgressFn& progress, qint64 knownSize) {
    if (const RemoteResult refused = Begin({path}, NameUse::InAddress); !refused.Ok())
        return refused;
    const QString file = Resolve(path);
    const QString line = QStringLiteral("RETRIEVE ") + file;
    const auto fault = Due(Operation::Retrieve, file);
    if (fault && fault->afterBytes < 0)
        return Done(line, fault->error, kDenied);
    if (!m_files.contains(file))
        return Done(line, RemoteError::NotFound, kNoSuchFile);
    // QMap::value returns a copy, so changes made to the site from progress callbacks do not alter
    // the bytes being sent.
    const QByteArray bytes = m_files.value(file);
    const qint64 stopAt = fault ? std::min(fault->afterBytes, bytes.size()) : bytes.size();
    TransferProgress step;
    // Percentages are relative to knownSize when the caller gives a positive one: 8 bytes sent of
    // a known 16 report 50 even if the stored file is shorter.
    step.fileSize = knownSize > 0 ? knownSize : bytes.size();
    while (step.fileBytesDone < stopAt) {
        const qint64 length = std::min(kChunk, stopAt - step.fileBytesDone);
        if (!write(bytes.constData() + step.fileBytesDone, length))
            return Done(line, RemoteError::LocalFile);
        step.fileBytesDone = step.callBytesDone = step.fileBytesDone + length;
        step.percent = static_cast<int>(step.fileBytesDone * 100 / step.fileSize);
        if (progress)
            progress(step);
        if (MustStop())
            return Done(line, RemoteError::Cancelled);
    }
    return Done(line, fault ? fault->error : RemoteError::None, kDenied);
}
