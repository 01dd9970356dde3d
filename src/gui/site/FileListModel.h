#pragma once

#include "site/FileRows.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <array>

namespace kestrane {

// The files of the listed folder: name with the picture of its category, size in Ko (right
// aligned), modification date with its age as tooltip. Sorting follows the browser's rule:
// one order flag for the whole list, ascending after every fill and flipped at every header
// click, so the first click after a fill sorts descending.
class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kName = 0, kSize = 1, kDate = 2 };

    explicit FileListModel(QObject* parent = nullptr);

    void SetRows(QList<FileRow> rows);
    const QList<FileRow>& Rows() const { return m_rows; }
    // A header click: flips the order flag and sorts by that column.
    void SortByHeader(int column);
    Qt::SortOrder Order() const { return m_order; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<FileRow> m_rows;
    Qt::SortOrder m_order = Qt::AscendingOrder;
    std::array<QIcon, 15> m_icons;
};

} // namespace kestrane
