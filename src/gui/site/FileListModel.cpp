/*
 * Holds the files of a site folder as a three-column table (name, size in Ko, modification date)
 * and sorts them in place when a header is clicked. Each click flips one order shared by all
 * columns between ascending and descending. SetRows puts the order back to ascending. Sorting
 * builds a permutation of row numbers, rebuilds the rows in that order and remaps persistent
 * indexes so the selection and the current item follow their rows.
 */
#include "site/FileListModel.h"

#include "remote/RemoteNames.h"
#include "text/Formatting.h"
#include "ui/Icons.h"

#include <QCollator>
#include <algorithm>

namespace kestrane {

FileListModel::FileListModel(QObject* parent) : QAbstractTableModel(parent) {
    // Slots are indexed by category, one per value from kOther to kSound.
    for (int category = FileCategory::kOther; category <= FileCategory::kSound; ++category)
        m_icons[size_t(category)] = SiteCategoryIcon(category);
}

void FileListModel::SetRows(QList<FileRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    // The next SortByHeader flips this first, so the first sort after new rows is descending.
    m_order = Qt::AscendingOrder;
    endResetModel();
}

void FileListModel::SortByHeader(int column) {
    // One order for every column: a name sort then a size sort run in opposite directions.
    m_order = m_order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    const bool ascending = m_order == Qt::AscendingOrder;
    const auto ordered = [ascending](const auto& a, const auto& b) {
        return ascending ? a < b : b < a;
    };
    // Must come before the persistent indexes are read, so views save their state first.
    layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<const FileRow*> rowsBefore;
    for (const QModelIndex& index : before)
        rowsBefore.append(&m_rows[index.row()]);
    QList<int> order(m_rows.size());
    // order[i] is the old row that ends at position i, starting as the identity.
    std::iota(order.begin(), order.end(), 0);
    switch (column) {
    case kSize:
        // By the Ko shown, as the sizes read: equal figures keep their order.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            // Stable, so rows of the same Ko keep their previous order, such as the name order of
            // an earlier sort.
            return ordered(KoOf(m_rows[a].size), KoOf(m_rows[b].size));
        });
        break;
    case kDate:
        // To the minute, as the dates read.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const auto minute = [](const QDateTime& date) {
                // Whole minutes: 10:05:12 and 10:05:48 compare equal. Invalid dates sort first
                // ascending and last descending.
                return date.isValid() ? date.toSecsSinceEpoch() / 60
                                      : std::numeric_limits<qint64>::min();
            };
            return ordered(minute(m_rows[a].date), minute(m_rows[b].date));
        });
        break;
    default: {
        QCollator collator(UiLocale());
        // Numeric mode puts "file2" before "file10"; case is ignored.
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int compared = collator.compare(m_rows[a].name, m_rows[b].name);
            return ascending ? compared < 0 : compared > 0;
        });
        break;
    }
    }
    QList<FileRow> sorted;
    sorted.reserve(m_rows.size());
    QList<int> newRowOf(m_rows.size());
    for (int i = 0; i < order.size(); ++i) {
        // newRowOf is the inverse permutation: order [2,0,1] gives newRowOf[2]=0, newRowOf[0]=1,
        // newRowOf[1]=2.
        newRowOf[order[i]] = i;
        // Rows are moved out; m_rows is replaced just after, so its emptied entries are never
        // read.
        sorted.append(std::move(m_rows[order[i]]));
    }
    QModelIndexList after;
    for (const QModelIndex& index : before)
        after.append(this->index(newRowOf[index.row()], index.column()));
    m_rows = std::move(sorted);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    // Guards against indexes that outlived a reset.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const FileRow& row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case kName:
            return VisibleName(row.name);
        case kSize:
            return FormatKo(row.size);
        default:
            return row.date.isValid() ? FormatDateTimeShort(row.date) : QString();
        }
    case Qt::DecorationRole:
        // Only the name cell has a picture, chosen by the row's category.
        return index.column() == kName ? m_icons[size_t(row.category)] : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == kSize ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                       : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ToolTipRole:
        // Only valid dates get a tooltip, their age.
        return index.column() == kDate && row.date.isValid() ? FormatAge(row.date) : QVariant();
    default:
        return {};
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case kName:
            return QStringLiteral("Nom du fichier");
        case kSize:
            return QStringLiteral("Taille");
        default:
            return QStringLiteral("Date de modification");
        }
    }
    // Only the size header is aligned right; the others keep the view's default.
    if (role == Qt::TextAlignmentRole && section == kSize)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

} // namespace kestrane
