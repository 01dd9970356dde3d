/*
 * Shows the activity log as a sortable list in a dialog. The constructor sets up the icons, column
 * widths and button connections. The log is read only on the first showEvent, so nothing is loaded
 * until the window appears. LoadList rebuilds every row from ReadLog in file order, which is
 * newest first. Clicking column 0 reloads the list to bring that order back, and the other columns
 * sort ascending through JournalItem, which compares the size column by the byte count kept under
 * kBytesRole. The window's placement is restored when it is built and saved in done, however it
 * closes.
 */
#include "journal/JournalFrm.h"

#include "journal/ActivityLog.h"
#include "journal/JournalRows.h"
#include "settings/WindowPlacement.h"
#include "settings/WindowPlacementUi.h"
#include "text/Formatting.h"
#include "ui/Icons.h"
#include "ui/MessageBox.h"
#include "ui_JournalFrm.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

namespace kestrane {

namespace {

// Settings section that the placement is read from in the constructor and written to in done.
const QString kPlacementSection = QStringLiteral("Prm_JournalActivite");
constexpr int kColumnCount = 7;
// Designed widths in twips, one per column, turned into pixels by kTwipsPerPixel; FitColumns may
// widen all but the last of them.
constexpr int kColumnTwips[kColumnCount] = {2000, 1500, 1500, 2100, 2000, 1000, 6000};
constexpr int kWidthTwips = 10695;
constexpr int kHeightTwips = 4920;
// Used for both the minimum width and the minimum height.
constexpr int kMinimumTwips = 5000;
constexpr int kSizeColumn = 5;
// Data role holding each row's size in bytes: set in LoadList, compared by JournalItem.
constexpr int kBytesRole = Qt::UserRole + 1;

// A row that sorts its size column by the bytes it stands for ("53,6 Ko" before "521,0 Ko").
class JournalItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Qt calls this while sortItems runs; a row not yet in a tree is compared as if column 0 were
    // sorted.
    bool operator<(const QTreeWidgetItem& other) const override {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        // A row without a byte value reads as 0 and so sorts before every sized row.
        if (column == kSizeColumn)
            return data(kSizeColumn, kBytesRole).toDouble() <
                   other.data(kSizeColumn, kBytesRole).toDouble();
        // Every other column falls back to Qt's text comparison.
        return QTreeWidgetItem::operator<(other);
    }
};

} // namespace

JournalFrm::JournalFrm(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<::Ui::JournalFrm>()) {
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setMinimumSize(kMinimumTwips / kTwipsPerPixel, kMinimumTwips / kTwipsPerPixel);

    // Entry i becomes m_images[i], and JournalRow::image and kSortMarkerImage are indices into
    // m_images, so this order must not change.
    const Picture images[kImageCount] = {
        Picture::Kestrane, // index 0: rows without a picture get a blank one
        Picture::UploadStarted, Picture::Cancelled,   Picture::FolderAdded, Picture::FolderDeleted,
        Picture::Renamed,       Picture::FileDeleted, Picture::FolderMoved, Picture::FileMoved,
        Picture::SortMarker,    Picture::EditFile,    Picture::IndexPage,   Picture::DownloadFile,
    };
    // Slot 0 never loads the picture listed for it; the loop below starts at 1.
    m_images[0] = BlankIcon();
    for (int i = 1; i < kImageCount; ++i)
        m_images[i] = ProgramIcon(images[i]);

    m_list = m_ui->ListJnl;
    for (int column = 0; column < kColumnCount; ++column)
        m_list->header()->resizeSection(column, kColumnTwips[column] / kTwipsPerPixel);
    // Headers are made clickable from the start, before any load turns sorting off.
    KeepHeadersClickable();
    // Header clicks go to SortByColumn instead of Qt's built-in sorting.
    connect(m_list->header(), &QHeaderView::sectionClicked, this, &JournalFrm::SortByColumn);
    connect(m_ui->Bouton1, &QPushButton::clicked, this, &JournalFrm::Purge);
    connect(m_ui->Bouton0, &QPushButton::clicked, this, &QDialog::accept);

    // The designed size is set first, so a stored placement applied just after takes precedence
    // over it.
    resize(kWidthTwips / kTwipsPerPixel, kHeightTwips / kTwipsPerPixel);
    RestoreWindowPlacement(kPlacementSection, this);
}

JournalFrm::~JournalFrm() = default;

// Turning Qt's own sorting off also makes the headers unclickable: they must stay clickable,
// the window sorts by its own rules.
void JournalFrm::KeepHeadersClickable() {
    m_list->header()->setSectionsClickable(true);
    // Qt's sort arrow stays hidden because ShowSortMarker marks the sorted column with a header
    // icon instead.
    m_list->header()->setSortIndicatorShown(false);
}

// Columns keep their designed widths, and are widened when the text they hold (with its
// picture) needs more, as with a larger desktop font.
void JournalFrm::FitColumns() {
    // The last column is skipped and keeps its designed width; with seven columns, columns 0 to 5
    // are fitted.
    for (int column = 0; column + 1 < kColumnCount; ++column) {
        const int designed = kColumnTwips[column] / kTwipsPerPixel;
        // sizeHintForColumn is protected in QTreeView but public in QAbstractItemView, so it is
        // reached through the base pointer.
        const QAbstractItemView* view = m_list;
        const int needed =
            std::max(view->sizeHintForColumn(column), m_list->header()->sectionSizeHint(column));
        // A column is never made narrower than its designed width.
        m_list->header()->resizeSection(column, std::max(designed, needed));
    }
}

void JournalFrm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Keeps the current row in view after the window changes size.
    if (QTreeWidgetItem* current = m_list->currentItem())
        m_list->scrollToItem(current);
}

void JournalFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The log is loaded only on the first show; later shows keep the list as it is.
    if (!m_loaded) {
        m_loaded = true;
        LoadList();
    }
}

void JournalFrm::done(int result) {
    // Accept, reject and Escape all go through done, so the placement is saved however the window
    // closes.
    SaveWindowPlacement(kPlacementSection, this);
    QDialog::done(result);
}

void JournalFrm::LoadList() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Sorting is turned off so that the added rows keep the log's order. Doing so also makes the
    // headers unclickable, which is why clickability is restored on the next line.
    m_list->setSortingEnabled(false);
    KeepHeadersClickable();
    m_list->clear();
    // Rows are collected first and then added in a single call.
    QList<QTreeWidgetItem*> items;
    for (const LogEntry& entry : ReadLog()) {
        const JournalRow row = JournalRowOf(entry);
        auto* item = new JournalItem(row.columns);
        item->setData(kSizeColumn, kBytesRole, row.sizeBytes);
        item->setIcon(0, m_images[row.image]);
        item->setTextAlignment(5, Qt::AlignRight | Qt::AlignVCenter);
        // The age tool tip is set only when the row has a valid day, counted from midnight of that
        // day.
        if (row.day.isValid()) {
            const QString age = FormatAge(QDateTime(row.day, QTime(0, 0)));
            for (int column = 0; column < row.columns.size(); ++column)
                item->setToolTip(column, age);
        }
        items.append(item);
    }
    m_list->addTopLevelItems(items);
    FitColumns();
    // Marks column 0, since the list is back in log order.
    ShowSortMarker(0);
    // An empty log leaves no current row, so the scrolling in resizeEvent and SortByColumn does
    // nothing.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    m_list->setFocus();
    QApplication::restoreOverrideCursor();
}

void JournalFrm::ShowSortMarker(int column) {
    for (int i = 0; i < m_list->columnCount(); ++i)
        m_list->headerItem()->setIcon(i, i == column ? m_images[kSortMarkerImage] : QIcon());
}

void JournalFrm::SortByColumn(int column) {
    if (column == 0) {
        // Reloading is how the log order comes back; the first row becomes current again.
        LoadList(); // newest first, as the file holds them
        return;
    }
    ShowSortMarker(column);
    // Always ascending: clicking the same column twice does not reverse the order.
    m_list->sortItems(column, Qt::AscendingOrder);
    if (m_list->currentItem())
        m_list->scrollToItem(m_list->currentItem());
}

void JournalFrm::Purge() {
    // Enter twice must not empty the journal: the question leans to keeping it.
    const int answer = CenteredMessageBox(
        this, QStringLiteral("Voulez-vous purger le journal d'activité ?"),
        MsgStyle::kOkCancel | MsgStyle::kQuestion | MsgStyle::kDefaultButton2, windowTitle());
    // Cancel, or closing the box, leaves the log untouched.
    if (answer != MsgResult::kOk)
        return;
    PurgeLog();
    // Reloads so the emptied log is shown.
    LoadList();
}

} // namespace kestrane
