#pragma once

#include <QStringList>
#include <QTreeView>

namespace kestrane {

// The send list's view: takes dropped files while drops are allowed and asks for the list menu
// on a right click.
class SendListView : public QTreeView {
    Q_OBJECT
public:
    explicit SendListView(QWidget* parent = nullptr);

    void SetDropsAllowed(bool allowed) { m_dropsAllowed = allowed; }

signals:
    void pathsDropped(const QStringList& paths);
    void listMenuRequested(const QPoint& globalPos);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_dropsAllowed = true;
};

} // namespace kestrane
