// Long paths shortened in the middle with the full path as tooltip.
#include "settings/CompactPath.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

// ShowCompactPath is checked on both a line edit and a label, and CompactPathText on its own with
// bare font metrics.
class TestCompactPath : public QObject {
    Q_OBJECT
private slots:
    // A path that fits in 600 pixels is shown unchanged and leaves no tooltip; FullText still
    // returns it.
    void pathThatFitsIsShownWhole() {
        QLineEdit box;
        box.resize(600, 24);
        ShowCompactPath(&box, u"/www/images"_s, true);
        QCOMPARE(box.text(), u"/www/images"_s);
        QCOMPARE(box.toolTip(), QString());
        QCOMPARE(FullText(&box), u"/www/images"_s);
    }

    void longPathKeepsItsLastComponent_data() {
        QTest::addColumn<bool>("label");
        QTest::newRow("line edit") << false;
        QTest::newRow("label") << true;
    }
    // The data rows run the same check once with a QLabel and once with a QLineEdit, reached
    // through a QWidget pointer.
    void longPathKeepsItsLastComponent() {
        QFETCH(bool, label);
        std::unique_ptr<QWidget> control;
        if (label)
            control = std::make_unique<QLabel>();
        else
            control = std::make_unique<QLineEdit>();
        control->resize(160, 24);
        // At 160 pixels wide this path cannot fit, so its middle becomes "..." while the start and
        // the last component stay.
        const QString path = u"/www/archives/2025/photos/vacances/ete/bretagne/dernier-jour"_s;
        ShowCompactPath(control.get(), path, true);
        const QString shown = label ? static_cast<QLabel*>(control.get())->text()
                                    : static_cast<QLineEdit*>(control.get())->text();
        QVERIFY2(shown.contains(u"..."_s), qPrintable(shown));
        QVERIFY2(shown.endsWith(u"/dernier-jour"_s), qPrintable(shown));
        QVERIFY(shown.startsWith(u"/w"_s));
        // The shortened text must fit in 152 pixels, 8 less than the control's 160.
        QVERIFY(QFontMetrics(control->font()).horizontalAdvance(shown) <= 152);
        // Once the path is shortened, the tooltip and FullText keep the whole path.
        QCOMPARE(control->toolTip(), path);
        QCOMPARE(FullText(control.get()), path);

        // A later path that fits clears the tooltip again.
        control->resize(800, 24);
        ShowCompactPath(control.get(), u"/www"_s, true);
        QCOMPARE(control->toolTip(), QString());
    }

    // A last component of 200 characters is wider than 80 pixels on its own; the result must still
    // fit and must not be empty.
    void lastComponentTooLongForTheBox() {
        const QFontMetrics metrics(QApplication::font());
        const QString path = u"/a/"_s + QString(200, u'x');
        const QString shown = CompactPathText(path, u'/', metrics, 80);
        QVERIFY(metrics.horizontalAdvance(shown) <= 80);
        QVERIFY(!shown.isEmpty());
    }
};

QTEST_MAIN(TestCompactPath)
#include "tst_compactpath.moc"
