// The journal window: rows, sorting by column, purging.
#include "ModalHelpers.h"
#include "Pictures.h"
#include "TestDataFolder.h"
#include "journal/ActivityLog.h"
#include "journal/JournalFrm.h"
#include "ui/MessageBox.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

namespace {

// A click of the mouse on a column header, as a person does.
void ClickHeader(QTreeWidget* list, int column) {
    // sectionViewportPosition gives the section's left edge in viewport coordinates, so the click
    // lands in the middle of the section even when the list is scrolled sideways.
    QHeaderView* header = list->header();
    const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
}

// Returns one column's texts from top to bottom, in the current sort order.
QStringList Column(QTreeWidget* list, int column) {
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts.append(list->topLevelItem(i)->text(column));
    return texts;
}

} // namespace

class TestJournalFrm : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_data;

private slots:
    void init() {
        m_data = UseFreshDataFolder();
        // Entries dated three days back produce the tooltip "Il y a 3 jours"; they are written
        // newest first, as the log stores them.
        const QString day = QDateTime::currentDateTime().addDays(-3).toString(u"dd/MM/yyyy"_s);
        QFile log(LogPath());
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write(
            (day + u"-10:00:03¶moi@h¶/www¶Effacer un fichier¶vieux.html¶\r\n"_s + day +
             u"-10:00:02¶moi@h¶/www¶Fin de l'envoi du fichier¶¶\r\n"_s + day +
             u"-10:00:01¶moi@h¶/www¶Début de l'envoi du fichier¶/home/moi/index.html¶2,00 Ko\r\n"_s)
                .toUtf8());
    }

    // After a resize the selected row is still in view.
    void selectedRowStaysInView() {
        // Replaces init's three entries with 150 so that the list has to scroll.
        QFile log(LogPath());
        QVERIFY(log.open(QIODevice::WriteOnly));
        for (int i = 0; i < 150; ++i)
            log.write(u"01/12/2026-10:00:00¶moi@h¶/www¶Effacer un fichier¶f%1.html¶\r\n"_s.arg(i)
                          .toUtf8());
        log.close();
        JournalFrm journal;
        journal.resize(700, 500);
        journal.show();
        QVERIFY(QTest::qWaitForWindowExposed(&journal));
        auto* list = journal.findChild<QTreeWidget*>(u"ListJnl"_s);
        QTRY_COMPARE(list->topLevelItemCount(), 150);
        // Row 120 becomes current, then the view scrolls back to the top so that the row is out of
        // sight before the resize.
        list->setCurrentItem(list->topLevelItem(120));
        list->scrollToItem(list->topLevelItem(120));
        list->scrollToTop();
        journal.resize(700, 400);
        // QTRY is used because the resize is handled through events; afterwards the current row's
        // rectangle must overlap the viewport.
        QTRY_VERIFY(list->viewport()->rect().intersects(list->visualItemRect(list->currentItem())));
    }

    // Sizes sort by what they stand for, not as text ("521,0 Ko" after "53,6 Ko").
    void sizesSortByBytes() {
        QFile log(LogPath());
        QVERIFY(log.open(QIODevice::WriteOnly));
        // Sorted as text, "1,20 Mo" would come first; sorted by bytes, with the comma as decimal
        // mark, the order is 900 octets, 53,6 Ko, 521,0 Ko, then 1,20 Mo.
        for (const QString& size : {u"521,0 Ko"_s, u"53,6 Ko"_s, u"1,20 Mo"_s, u"900 octets"_s})
            log.write((u"01/12/2026-10:00:01¶moi@h¶/www¶Début de l'envoi du fichier¶/a/f.txt¶"_s +
                       size + u"\r\n"_s)
                          .toUtf8());
        log.close();
        JournalFrm journal;
        journal.show();
        auto* list = journal.findChild<QTreeWidget*>(u"ListJnl"_s);
        QTRY_COMPARE(list->topLevelItemCount(), 4);
        ClickHeader(list, 5);
        QCOMPARE(Column(list, 5),
                 (QStringList{u"900 octets"_s, u"53,6 Ko"_s, u"521,0 Ko"_s, u"1,20 Mo"_s}));
    }

    void rowsSortingAndPurge() {
        JournalFrm journal;
        journal.show();
        auto* list = journal.findChild<QTreeWidget*>(u"ListJnl"_s);
        QTRY_COMPARE(list->topLevelItemCount(), 3);
        // Rows first appear in file order, with the first row current.
        QCOMPARE(Column(list, 3),
                 (QStringList{u"Effacer un fichier"_s, u"Fin de l'envoi du fichier"_s,
                              u"Début de l'envoi du fichier"_s}));
        QCOMPARE(list->currentItem(), list->topLevelItem(0));
        // The upload start row splits its path: index.html goes in the file column and /home/moi
        // in the local column.
        QTreeWidgetItem* start = list->topLevelItem(2);
        QCOMPARE(start->text(4), u"index.html"_s);
        QCOMPARE(start->text(5), u"2,00 Ko"_s);
        QCOMPARE(start->text(6), u"/home/moi"_s);
        QCOMPARE(start->toolTip(0), u"Il y a 3 jours"_s);
        QVERIFY(!start->icon(0).isNull());
        // "Fin" rows have no picture, but its room: their text lines up with the others.
        QVERIFY(ShowsNothing(list->topLevelItem(1)->icon(0)));
        QVERIFY(!list->headerItem()->icon(0).isNull()); // the sort marker on "Date"

        ClickHeader(list, 3); // "Action": alphabetical
        QCOMPARE(Column(list, 3),
                 (QStringList{u"Début de l'envoi du fichier"_s, u"Effacer un fichier"_s,
                              u"Fin de l'envoi du fichier"_s}));
        // The sort marker moves from Date to the clicked Action column.
        QVERIFY(list->headerItem()->icon(0).isNull());
        QVERIFY(!list->headerItem()->icon(3).isNull());
        // Clicking the same header again does not reverse the order.
        ClickHeader(list, 3); // again: still ascending
        QCOMPARE(Column(list, 3).first(), u"Début de l'envoi du fichier"_s);
        ClickHeader(list, 0); // "Date": back to the file's order (a reload)
        QCOMPARE(Column(list, 4).first(), u"vieux.html"_s);
        ClickHeader(list, 4); // the headers still answer after the reload
        // Sorted by the file column, the rows with an empty file name come first.
        QCOMPARE(Column(list, 4).first(), QString());
        // Returns to Date order before the width checks.
        ClickHeader(list, 0);

        // "Date" and "Action" show their whole text.
        const QFontMetrics metrics(list->font());
        QVERIFY(list->header()->sectionSize(0) >
                metrics.horizontalAdvance(list->topLevelItem(0)->text(0)));
        QVERIFY(list->header()->sectionSize(3) >
                metrics.horizontalAdvance(u"Début de l'envoi du fichier"_s));

        MessageBoxHook hook;
        // Cancel comes first, so the log must survive; then OK deletes the file and empties the
        // list.
        hook.SetNextAnswer(MsgResult::kCancel);
        journal.findChild<QPushButton*>(u"Bouton1"_s)->click();
        QCOMPARE(hook.Messages().last().text, u"Voulez-vous purger le journal d'activité ?"_s);
        QCOMPARE(hook.Messages().last().title, u"Journal d'activité"_s);
        QCOMPARE(hook.Messages().last().style, 33 + 256); // "Annuler" answers Enter
        QVERIFY(QFile::exists(LogPath()));
        hook.SetNextAnswer(MsgResult::kOk);
        journal.findChild<QPushButton*>(u"Bouton1"_s)->click();
        QVERIFY(!QFile::exists(LogPath()));
        QCOMPARE(list->topLevelItemCount(), 0);

        // Bouton0 closes the window and saves its placement.
        journal.findChild<QPushButton*>(u"Bouton0"_s)->click();
        QVERIFY(!ReadSetting(u"Prm_JournalActivite"_s, u"WindowState"_s).isEmpty());
    }
};

QTEST_MAIN(TestJournalFrm)
#include "tst_journalfrm.moc"
