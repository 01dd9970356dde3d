#pragma once

#include "site/SiteTree.h"

#include <QAbstractItemModel>
#include <QIcon>

class QTreeView;

namespace kestrane {

// The site tree as the views show it: one column, the folder's name with its picture (top
// folder or folder), in bold for the emphasised folder. The model holds the tree; windows
// change it only through `SetTree`.
class SiteTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit SiteTreeModel(QObject* parent = nullptr);

    void SetTree(SiteTree tree);
    const SiteTree& Tree() const { return m_tree; }

    // The index of a node of the tree, and the node an index shows (-1 for none).
    QModelIndex IndexOf(int node) const;
    int NodeOf(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    SiteTree m_tree;
    QIcon m_topFolder;
    QIcon m_folder;
};

// Lets a tree view show long names whole: the column as wide as its names, with a scroll bar
// when wider than the view.
void ShowWholeNames(QTreeView* view);

} // namespace kestrane
