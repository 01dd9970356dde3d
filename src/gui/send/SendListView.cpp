/*
 * A tree view set up as a flat list of whole rows that accepts drops only. Dropped data becomes
 * paths through OffersPaths and PathsFromDrop and leaves through pathsDropped. A right click also
 * reports its screen position so the owner can open the list menu. m_dropsAllowed gates entering,
 * moving and dropping alike.
 */
#include "send/SendListView.h"

#include "send/DropPaths.h"

#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>

namespace kestrane {

SendListView::SendListView(QWidget* parent) : QTreeView(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true); // keeps long lists fast
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DropOnly);
    header()->setStretchLastSection(true);
}

void SendListView::dragEnterEvent(QDragEnterEvent* event) {
    // Enter and move must both accept, otherwise Qt shows the drop as refused.
    if (m_dropsAllowed && OffersPaths(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void SendListView::dragMoveEvent(QDragMoveEvent* event) {
    if (m_dropsAllowed && OffersPaths(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void SendListView::dropEvent(QDropEvent* event) {
    if (!m_dropsAllowed) {
        event->ignore();
        return;
    }
    const QStringList paths = PathsFromDrop(event->mimeData());
    // Accepted even when no path comes out, but the signal is sent only for a non-empty list.
    event->acceptProposedAction();
    if (!paths.isEmpty())
        emit pathsDropped(paths);
}

void SendListView::mousePressEvent(QMouseEvent* event) {
    // The base handler runs first so the clicked row is selected before the menu is asked for.
    QTreeView::mousePressEvent(event);
    if (event->button() == Qt::RightButton)
        emit listMenuRequested(event->globalPosition().toPoint());
}

} // namespace kestrane
