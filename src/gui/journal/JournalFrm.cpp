#include "journal/JournalFrm.h"

#include "journal/ActivityLog.h"
#include "journal/JournalRows.h"
#include "settings/WindowPlacement.h"
#include "settings/WindowPlacementUi.h"
#include "text/Formatting.h"
#include "ui/Icons.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kestrane {

namespace {

const QString kPlacementSection = QStringLiteral("Prm_JournalActivite");

} // namespace

JournalFrm::JournalFrm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("JournalFrm"));
    setWindowTitle(QStringLiteral("Journal d'activité"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setMinimumSize(5000 / kTwipsPerPixel, 5000 / kTwipsPerPixel);

    const std::pair<const char*, QStyle::StandardPixmap> images[10] = {
        {"", QStyle::SP_CustomBase},
        {"go-up", QStyle::SP_ArrowUp},                      // upload started
        {"process-stop", QStyle::SP_BrowserStop},           // cancelled
        {"folder-new", QStyle::SP_FileDialogNewFolder},     // folder added
        {"edit-delete", QStyle::SP_TrashIcon},              // folder deleted
        {"edit-rename", QStyle::SP_FileDialogDetailedView}, // renamed
        {"edit-delete", QStyle::SP_DialogDiscardButton},    // file deleted
        {"folder-move", QStyle::SP_DirLinkIcon},            // folder moved
        {"document-send", QStyle::SP_FileLinkIcon},         // file moved
        {"view-sort-descending", QStyle::SP_ArrowDown},     // sort marker
    };
    for (int i = 1; i < 10; ++i)
        m_images[i] = ThemeIcon(images[i].first, images[i].second);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ListJnl"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels({QStringLiteral("Date"), QStringLiteral("Serveur"),
                             QStringLiteral("Dossier distant"), QStringLiteral("Action"),
                             QStringLiteral("Fichier ou Dossier"), QStringLiteral("Taille"),
                             QStringLiteral("Dossier local")});
    const int widths[] = {2000, 1500, 1500, 2100, 2000, 1000, 6000};
    for (int column = 0; column < 7; ++column)
        m_list->header()->resizeSection(column, widths[column] / kTwipsPerPixel);
    m_list->headerItem()->setTextAlignment(5, Qt::AlignRight | Qt::AlignVCenter);
    m_list->header()->setSectionsClickable(true);
    connect(m_list->header(), &QHeaderView::sectionClicked, this, &JournalFrm::SortByColumn);

    auto* purge = new QPushButton(QStringLiteral("&Purger le journal d'activité"), this);
    purge->setObjectName(QStringLiteral("Bouton1"));
    auto* close = new QPushButton(QStringLiteral("&Fermer "), this);
    close->setObjectName(QStringLiteral("Bouton0"));
    connect(purge, &QPushButton::clicked, this, &JournalFrm::Purge);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(purge);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(10695 / kTwipsPerPixel, 4920 / kTwipsPerPixel);
    RestoreWindowPlacement(kPlacementSection, this);
}

void JournalFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_loaded) {
        m_loaded = true;
        LoadList();
    }
}

void JournalFrm::done(int result) {
    SaveWindowPlacement(kPlacementSection, this);
    QDialog::done(result);
}

void JournalFrm::LoadList() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_list->setSortingEnabled(false);
    m_list->clear();
    QList<QTreeWidgetItem*> items;
    for (const LogEntry& entry : ReadLog()) {
        const JournalRow row = JournalRowOf(entry);
        auto* item = new QTreeWidgetItem(row.columns);
        if (row.image > 0)
            item->setIcon(0, m_images[row.image]);
        item->setTextAlignment(5, Qt::AlignRight | Qt::AlignVCenter);
        if (row.day.isValid()) {
            const QString age = FormatAge(QDateTime(row.day, QTime(0, 0)));
            for (int column = 0; column < row.columns.size(); ++column)
                item->setToolTip(column, age);
        }
        items.append(item);
    }
    m_list->addTopLevelItems(items);
    ShowSortMarker(0);
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    QApplication::restoreOverrideCursor();
}

void JournalFrm::ShowSortMarker(int column) {
    for (int i = 0; i < m_list->columnCount(); ++i)
        m_list->headerItem()->setIcon(i, i == column ? m_images[kSortMarkerImage] : QIcon());
}

void JournalFrm::SortByColumn(int column) {
    if (column == 0) {
        LoadList(); // newest first, as the file holds them
        return;
    }
    ShowSortMarker(column);
    m_list->sortItems(column, Qt::AscendingOrder);
    if (m_list->currentItem())
        m_list->scrollToItem(m_list->currentItem());
}

void JournalFrm::Purge() {
    const int answer =
        CenteredMessageBox(this, QStringLiteral("Voulez-vous purger le journal d'activité ?"),
                           MsgStyle::kOkCancel | MsgStyle::kQuestion, windowTitle());
    if (answer != MsgResult::kOk)
        return;
    PurgeLog();
    LoadList();
}

} // namespace kestrane
