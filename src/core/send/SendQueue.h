#pragma once

#include <QList>
#include <QSet>
#include <QString>

namespace kestrane {

// Picture of a row of the send list.
enum class SendIcon { None = 0, Sending = 1, Failed = 2, Sent = 3 };

// One file to send. Its path is always folder + separator + name.
struct SendEntry {
    QString name;
    QString folder;
    // The folder below the destination it goes to, "/"-separated ("site/css"); empty: the
    // destination itself. Files of a folder given to the list have one.
    QString subfolder;
    qint64 size = -1; // -1 until the size has been read
    SendIcon icon = SendIcon::None;
    bool sent = false; // sent by the current run

    QString FullPath() const;
};

// The files the next upload run sends, in order. Paths are compared exactly (letter case
// counts); a set of the listed paths keeps that check fast for long lists.
class SendQueue {
public:
    int Count() const { return static_cast<int>(m_entries.size()); }
    bool IsEmpty() const { return m_entries.isEmpty(); }
    const SendEntry& At(int row) const { return m_entries[row]; }
    bool Contains(const QString& path) const { return m_paths.contains(path); }

    // Appends a row for the path unless it is listed already; false when it was.
    bool Add(const QString& path, const QString& subfolder = {});

    // Reads the size of one row, or of every row, from the disk; a file that vanished counts 0.
    void ReadSize(int row);
    void ReadAllSizes();
    // Sum of the sizes read.
    qint64 TotalSize() const;

    void SetIcon(int row, SendIcon icon) { m_entries[row].icon = icon; }
    void SetSent(int row, bool sent) { m_entries[row].sent = sent; }

    // Removes the given rows (any order); returns how many went.
    int RemoveRows(QList<int> rows);
    // Removes the rows sent by the last run, and clears the pictures and marks of the others.
    int RemoveSent();
    void Clear();

    // Moves the file of row `from` to row `to`, the rows between shifting by one. Pictures and
    // marks stay with their positions.
    void Move(int from, int to);

private:
    QList<SendEntry> m_entries;
    QSet<QString> m_paths;
};

// Current length of a local file; 0 when it is missing or unreadable.
qint64 LocalFileLength(const QString& path);

// " Total : 3 fichier(s) - Taille : 1,50 Mo - Temps estimé : 2s" (the estimate only when the
// standard throughput and the total are above 0).
QString TotalsText(int count, qint64 totalSize, qint64 bytesPerSecond);

} // namespace kestrane
