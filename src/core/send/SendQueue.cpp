/*
 * Holds the send list as rows plus a set of their full paths. Adding and removing update both, so
 * Contains and Add's duplicate check agree with the rows. Sizes are read from disk only on
 * request. TotalsText builds the summary line from a count, a total and a throughput.
 */
#include "send/SendQueue.h"

#include "text/Formatting.h"
#include "text/PathHelpers.h"

#include <QFileInfo>
#include <algorithm>

namespace kestrane {

QString SendEntry::FullPath() const {
    return folder + LocalSeparator() + name;
}

qint64 LocalFileLength(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
}

bool SendQueue::Add(const QString& path, const QString& subfolder) {
    // The path is compared as given, not normalised, so "a/b" and "a//b" count as two files.
    if (path.isEmpty() || m_paths.contains(path))
        return false;
    const QChar separator = LocalSeparator();
    SendEntry entry;
    entry.name = LastComponent(path, separator);
    entry.folder = ParentPath(path, separator);
    entry.subfolder = subfolder;
    // Rebuilding the path from its parts must give it back, as the duplicate check relies on it.
    m_paths.insert(entry.FullPath());
    m_entries.append(entry);
    return true;
}

void SendQueue::ReadSize(int row) {
    // The row must be valid; it is not checked here.
    m_entries[row].size = LocalFileLength(m_entries[row].FullPath());
}

void SendQueue::ReadAllSizes() {
    for (int row = 0; row < Count(); ++row)
        ReadSize(row);
}

qint64 SendQueue::TotalSize() const {
    qint64 total = 0;
    for (const SendEntry& entry : m_entries)
        total += std::max<qint64>(entry.size, 0);
    return total;
}

int SendQueue::RemoveRows(QList<int> rows) {
    // Removing from the highest row down means no removal shifts the rows still to go. Duplicates
    // are dropped so a row is not removed twice: {1,3,3} becomes {3,1}.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    int removed = 0;
    for (const int row : rows) {
        if (row < 0 || row >= Count())
            continue;
        m_paths.remove(m_entries[row].FullPath());
        m_entries.removeAt(row);
        ++removed;
    }
    return removed;
}

int SendQueue::RemoveSent() {
    QList<int> sentRows;
    for (int row = 0; row < Count(); ++row) {
        if (m_entries[row].sent)
            sentRows.append(row);
    }
    const int removed = RemoveRows(sentRows);
    // The rows left over start the next run with no picture and no sent mark.
    for (SendEntry& entry : m_entries) {
        entry.icon = SendIcon::None;
        entry.sent = false;
    }
    return removed;
}

void SendQueue::Clear() {
    m_entries.clear();
    m_paths.clear();
}

void SendQueue::Move(int from, int to) {
    if (from == to || from < 0 || to < 0 || from >= Count() || to >= Count())
        return;
    // Marks are saved by position and written back after the move, so they stay with the rows and
    // not the files. Moving row 0 to row 2 moves the file, while row 0 keeps its icon.
    QList<std::pair<SendIcon, bool>> marks;
    marks.reserve(m_entries.size());
    for (const SendEntry& entry : m_entries)
        marks.append({entry.icon, entry.sent});
    m_entries.move(from, to);
    for (int row = 0; row < Count(); ++row) {
        m_entries[row].icon = marks[row].first;
        m_entries[row].sent = marks[row].second;
    }
}

QString TotalsText(int count, qint64 totalSize, qint64 bytesPerSecond) {
    QString text = QStringLiteral(" Total : ") + QString::number(count) +
                   QStringLiteral(" fichier(s) - Taille : ") + FormatSize(totalSize);
    if (bytesPerSecond > 0 && totalSize > 0) {
        // Integer division rounds down. For example 1,500,000 bytes at 1,000,000 bytes per second
        // gives 1 s, and anything under a second gives 0, whose empty text is shown as "0s".
        QString estimate = FormatDuration(totalSize / bytesPerSecond, true);
        if (estimate.isEmpty())
            estimate = QStringLiteral("0s");
        text += QStringLiteral(" - Temps estimé : ") + estimate;
    }
    return text;
}

} // namespace kestrane
