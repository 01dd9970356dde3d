#pragma once

#include <QDialog>
#include <QIcon>
#include <memory>

class QTreeWidget;

namespace Ui {
class JournalFrm;
}

namespace kestrane {

// The activity journal: the log's entries newest first, sortable by column, and purgeable.
class JournalFrm : public QDialog {
    Q_OBJECT
public:
    explicit JournalFrm(QWidget* parent = nullptr);
    ~JournalFrm() override;

    // Fills the list from the log, newest first.
    void LoadList();
    void SortByColumn(int column);
    void Purge();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

private:
    void ShowSortMarker(int column);
    void KeepHeadersClickable();
    void FitColumns();

    std::unique_ptr<::Ui::JournalFrm> m_ui;
    QTreeWidget* m_list = nullptr;
    static constexpr int kImageCount = 13;
    QIcon m_images[kImageCount];
    bool m_loaded = false;
};

} // namespace kestrane
