// The windows for a person who cannot see them or use a mouse: every button says what it does to
// a screen reader (its text, or a name where it shows only a picture), and Tab reaches every
// control of the main window and of the profile editor, in a loop.
#include "TestDataFolder.h"
#include "journal/JournalFrm.h"
#include "profiles/MotDePasseFrm.h"
#include "profiles/Parametrage.h"
#include "remote/InternetSession.h"
#include "send/EnvoiFrm.h"
#include "sync/SyncFrm.h"
#include "transfer/TelechargeFrm.h"
#include "ui/AccessibleNames.h"
#include "update/HistoFrm.h"
#include "update/frmAbout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QRadioButton>
#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

namespace {

// The buttons a screen reader could only call "button".
QStringList Unnamed(QWidget* window) {
    QStringList unnamed;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        const QString text = QString(button->text()).remove(u'&').trimmed();
        if (button->isVisibleTo(window) && text.isEmpty() &&
            button->accessibleName().trimmed().isEmpty())
            unnamed.append(window->objectName() + u'.' + button->objectName());
    }
    return unnamed;
}

// The controls Tab should reach: shown, enabled, taking the focus from the keyboard. Of a group
// of radio buttons Tab reaches the chosen one, and the arrows the others, as everywhere.
QSet<QWidget*> Reachable(QWidget* window) {
    QSet<QWidget*> reachable;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window) || !widget->isEnabled() ||
            !(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy() ||
            widget->window() != window)
            continue;
        if (auto* radio = qobject_cast<QRadioButton*>(widget); radio && !radio->isChecked())
            continue;
        reachable.insert(widget);
    }
    return reachable;
}

// Presses Tab until the focus comes back where it started; what it went through.
QSet<QWidget*> Walk(QWidget* window) {
    QSet<QWidget*> reached;
    QWidget* first = QApplication::focusWidget();
    for (int step = 0; step < 200 && QApplication::focusWidget(); ++step) {
        QWidget* now = QApplication::focusWidget();
        reached.insert(now->focusProxy() ? now->focusProxy() : now);
        QTest::keyClick(now, Qt::Key_Tab);
        if (QApplication::focusWidget() == first)
            break;
    }
    Q_UNUSED(window);
    return reached;
}

QStringList Names(const QSet<QWidget*>& widgets) {
    QStringList names;
    for (QWidget* widget : widgets)
        names.append(widget->objectName().isEmpty()
                         ? QString::fromLatin1(widget->metaObject()->className())
                         : widget->objectName());
    names.sort();
    return names;
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_data;

private slots:
    void initTestCase() { NameButtonsOfEveryWindow(*qApp); }
    void init() { m_data = UseFreshDataFolder(); }

    void everyButtonHasAName() {
        InternetSession internet;
        ConnectionProfile profile = CurrentProfile();
        std::vector<std::unique_ptr<QWidget>> windows;
        windows.push_back(std::make_unique<EnvoiFrm>());
        windows.push_back(std::make_unique<Parametrage>());
        windows.push_back(std::make_unique<JournalFrm>());
        windows.push_back(std::make_unique<frmAbout>());
        windows.push_back(std::make_unique<HistoFrm>());
        windows.push_back(std::make_unique<SyncFrm>(SyncFrm::Opening{profile, u"/"_s}));
        windows.push_back(std::make_unique<TelechargeFrm>(internet, u"/page.html"_s));
        windows.push_back(std::make_unique<MotDePasseFrm>(u"moi@exemple.fr"_s, true, false));
        QStringList unnamed;
        for (const auto& window : windows) {
            window->show();
            unnamed += Unnamed(window.get());
            window->hide();
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", "_s)));
        // The name says what the button does, not its key.
        auto* journal = windows.front()->findChild<QAbstractButton*>(u"Bouton9"_s);
        QCOMPARE(journal->accessibleName(), u"Journal d'activité"_s);
    }

    void tabReachesEveryControl_data() {
        QTest::addColumn<int>("window");
        QTest::newRow("main window") << 0;
        QTest::newRow("profile editor") << 1;
        QTest::newRow("journal") << 2;
        QTest::newRow("synchronisation") << 3;
        QTest::newRow("password question") << 4;
    }
    void tabReachesEveryControl() {
        QFETCH(int, window);
        std::unique_ptr<QWidget> shown;
        if (window == 0) {
            shown = std::make_unique<EnvoiFrm>();
        } else if (window == 1) {
            auto editor = std::make_unique<Parametrage>();
            editor->Fill(CurrentProfile());
            shown = std::move(editor);
        } else if (window == 2) {
            shown = std::make_unique<JournalFrm>();
        } else if (window == 3) {
            shown = std::make_unique<SyncFrm>(SyncFrm::Opening{CurrentProfile(), u"/"_s});
        } else {
            shown = std::make_unique<MotDePasseFrm>(u"moi@exemple.fr"_s, true, false);
        }
        shown->show();
        QApplication::setActiveWindow(shown.get());
        QVERIFY(QTest::qWaitForWindowActive(shown.get()));
        const QSet<QWidget*> reachable = Reachable(shown.get());
        QVERIFY(!reachable.isEmpty());
        (*reachable.begin())->setFocus(Qt::TabFocusReason);
        const QSet<QWidget*> reached = Walk(shown.get());
        const QSet<QWidget*> missed = reachable - reached;
        QVERIFY2(missed.isEmpty(), qPrintable(Names(missed).join(u", "_s)));
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
