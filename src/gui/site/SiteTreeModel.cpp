/*
 * Shows a SiteTree, whose nodes are known by number, as a one-column Qt item model. Each index
 * carries its node number as its internal id. NodeOf reads that number back. index() looks up a
 * row in the parent's children list or in the top nodes, and parent() follows the node's parent
 * field through IndexOf. SetTree swaps the whole tree inside a model reset, so views drop every
 * index they held. ShowWholeNames sizes a view's first column to fit its names.
 */
#include "site/SiteTreeModel.h"

#include "remote/RemoteNames.h"
#include "site/FileRows.h"
#include "ui/Icons.h"

#include <QFont>
#include <QHeaderView>
#include <QTreeView>

namespace kestrane {

SiteTreeModel::SiteTreeModel(QObject* parent)
    : QAbstractItemModel(parent), m_topFolder(SiteCategoryIcon(FileCategory::kTopFolder)),
      m_folder(SiteCategoryIcon(FileCategory::kFolder)) {}

void SiteTreeModel::SetTree(SiteTree tree) {
    beginResetModel();
    m_tree = std::move(tree);
    endResetModel();
}

QModelIndex SiteTreeModel::IndexOf(int node) const {
    // Any number outside 0..Count()-1 gives the invalid index, which Qt treats as the root, so
    // parent() returns the root for a node whose parent field lies outside the tree.
    if (node < 0 || node >= m_tree.Count())
        return {};
    // The row comes from the node's stored row, while index() uses the position in the parent's
    // children list, so the two must agree for views to find the same item both ways.
    return createIndex(m_tree.Node(node).row, 0, quintptr(node));
}

int SiteTreeModel::NodeOf(const QModelIndex& index) const {
    return index.isValid() ? int(index.internalId()) : -1;
}

QModelIndex SiteTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0)
        return {};
    const QList<int>& siblings =
        parent.isValid() ? m_tree.Node(NodeOf(parent)).children : m_tree.TopNodes();
    // With siblings {5, 8}, row 1 gives an index for node 8 and row 2 gives the invalid index.
    return row < siblings.size() ? createIndex(row, 0, quintptr(siblings[row])) : QModelIndex();
}

QModelIndex SiteTreeModel::parent(const QModelIndex& child) const {
    const int node = NodeOf(child);
    return node < 0 ? QModelIndex() : IndexOf(m_tree.Node(node).parent);
}

int SiteTreeModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 items have children; every other column reports none.
    if (parent.column() > 0)
        return 0;
    return int(parent.isValid() ? m_tree.Node(NodeOf(parent)).children.size()
                                : m_tree.TopNodes().size());
}

int SiteTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant SiteTreeModel::data(const QModelIndex& index, int role) const {
    const int node = NodeOf(index);
    if (node < 0)
        return {};
    const FolderNode& folder = m_tree.Node(node);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return VisibleName(folder.Text().toString());
    case Qt::DecorationRole:
        // Any picture other than the top folder's falls back to the plain folder icon.
        return folder.image == FileCategory::kTopFolder ? m_topFolder : m_folder;
    case Qt::FontRole:
        // A folder that is not bold returns no font, so the view's default font is used.
        if (folder.bold) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    default:
        return {};
    }
}

void ShowWholeNames(QTreeView* view) {
    view->header()->setStretchLastSection(false);
    view->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

} // namespace kestrane
