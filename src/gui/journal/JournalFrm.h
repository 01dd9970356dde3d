#pragma once

#include <QDialog>
#include <QIcon>

class QTreeWidget;

namespace kestrane {

// The activity journal: the log's entries newest first, sortable by column, and purgeable.
class JournalFrm : public QDialog {
    Q_OBJECT
public:
    explicit JournalFrm(QWidget* parent = nullptr);

    // Fills the list from the log, newest first.
    void LoadList();
    void SortByColumn(int column);
    void Purge();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void ShowSortMarker(int column);

    QTreeWidget* m_list = nullptr;
    QIcon m_images[10];
    bool m_loaded = false;
};

} // namespace kestrane
