/*
 * Wraps a SendQueue as a three-column Qt table (name with its subfolder, size, folder) and sends
 * every change of the queue through Qt's model notifications so attached views stay in step.
 * Single additions and moves use the fine-grained insert and move signals. Batch additions and
 * removals reset the whole model through ChangeAll. Size reads and icon changes emit dataChanged
 * for only the cells they touch. Each row's picture comes from a four-slot icon table filled in
 * the constructor and indexed by the row's SendIcon value.
 */
#include "send/SendListModel.h"

#include "text/Formatting.h"
#include "ui/Icons.h"

namespace kestrane {

namespace {
enum Column { kName = 0, kSize = 1, kFolder = 2 };
} // namespace

SendListModel::SendListModel(QObject* parent) : QAbstractTableModel(parent) {
    // data() indexes this table by each entry's SendIcon, so every icon value a row can hold needs
    // its slot filled here.
    m_icons[static_cast<int>(SendIcon::None)] = BlankIcon();
    m_icons[static_cast<int>(SendIcon::Sending)] = ProgramIcon(Picture::Sending);
    m_icons[static_cast<int>(SendIcon::Failed)] = ProgramIcon(Picture::SendFailed);
    m_icons[static_cast<int>(SendIcon::Sent)] = ProgramIcon(Picture::Sent);
}

// Brackets a change in a model reset, so views drop every index and reread all rows; it is used
// where rows come or go in ways not reported one by one.
template <typename Change> void SendListModel::ChangeAll(Change change) {
    beginResetModel();
    change();
    endResetModel();
}

bool SendListModel::Add(const QString& path) {
    // Duplicates and empty paths are refused before any signal, so views see no insertion for
    // them.
    if (m_queue.Contains(path) || path.isEmpty())
        return false;
    // The new row goes at the end, so its number is the count before adding; beginInsertRows must
    // see the old count.
    const int row = m_queue.Count();
    beginInsertRows({}, row, row);
    m_queue.Add(path);
    endInsertRows();
    return true;
}

// Counts only the paths m_queue.Add reports as new. The whole batch costs one reset instead of one
// insertion signal per path; an empty list still resets.
int SendListModel::AddAll(const QStringList& paths) {
    int added = 0;
    ChangeAll([&] {
        for (const QString& path : paths)
            added += m_queue.Add(path) ? 1 : 0;
    });
    return added;
}

// Same as the path overload, each file keeping the subfolder it goes to below the destination.
int SendListModel::AddAll(const QList<FolderFile>& files) {
    int added = 0;
    ChangeAll([&] {
        for (const FolderFile& file : files)
            added += m_queue.Add(file.localPath, file.subfolder) ? 1 : 0;
    });
    return added;
}

void SendListModel::ReadSize(int row) {
    m_queue.ReadSize(row);
    emit dataChanged(index(row, kSize), index(row, kSize));
}

void SendListModel::ReadAllSizes() {
    m_queue.ReadAllSizes();
    // With an empty queue index(-1, kSize) would be invalid, so the signal is sent only when rows
    // exist.
    if (m_queue.Count() > 0)
        emit dataChanged(index(0, kSize), index(m_queue.Count() - 1, kSize));
}

void SendListModel::SetIcon(int row, SendIcon icon) {
    m_queue.SetIcon(row, icon);
    // Only the name cell's picture changes, so only DecorationRole is announced.
    emit dataChanged(index(row, kName), index(row, kName), {Qt::DecorationRole});
}

void SendListModel::SetSent(int row, bool sent) {
    // No signal: data() never shows the sent flag, so views have nothing to repaint.
    m_queue.SetSent(row, sent);
}

void SendListModel::RemoveRows(const QList<int>& rows) {
    ChangeAll([&] { m_queue.RemoveRows(rows); });
}

void SendListModel::RemoveSent() {
    ChangeAll([&] { m_queue.RemoveSent(); });
}

void SendListModel::Clear() {
    ChangeAll([&] { m_queue.Clear(); });
}

void SendListModel::Move(int from, int to) {
    // Out-of-range rows and a move onto itself are dropped before any signal is sent.
    if (from == to || from < 0 || to < 0 || from >= m_queue.Count() || to >= m_queue.Count())
        return;
    // Qt's destination is the row before which the item lands, counted before the move. Moving row
    // 1 down to 3 passes 4; moving row 3 up to 1 passes 1.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_queue.Move(from, to);
    endMoveRows();
    emit dataChanged(index(0, kName), index(m_queue.Count() - 1, kName), {Qt::DecorationRole});
}

int SendListModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : m_queue.Count();
}

int SendListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant SendListModel::data(const QModelIndex& index, int role) const {
    // Guards against indexes that outlived removed rows.
    if (!index.isValid() || index.row() >= m_queue.Count())
        return {};
    const SendEntry& entry = m_queue.At(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case kName: // where it goes below the destination
            // Subfolder "docs" and name "a.txt" show as "docs/a.txt".
            return entry.subfolder.isEmpty() ? entry.name
                                             : entry.subfolder + QLatin1Char('/') + entry.name;
        case kSize:
            // A negative size leaves the cell empty.
            return entry.size < 0 ? QString() : FormatSize(entry.size);
        default:
            return entry.folder;
        }
    }
    if (role == Qt::DecorationRole && index.column() == kName)
        return m_icons[static_cast<int>(entry.icon)];
    if (role == Qt::TextAlignmentRole && index.column() == kSize)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    // Every column gives the full path as its tooltip.
    if (role == Qt::ToolTipRole)
        return entry.FullPath();
    return {};
}

QVariant SendListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only column headers have text; section 2 and any other section fall to the folder title.
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case kName:
            return QStringLiteral("Nom du Fichier");
        case kSize:
            return QStringLiteral("Taille");
        default:
            return QStringLiteral("Nom du Dossier");
        }
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue((section == kSize ? Qt::AlignRight : Qt::AlignLeft) |
                                   Qt::AlignVCenter);
    return {};
}

} // namespace kestrane
