#include "ui/AccessibleNames.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QRegularExpression>
#include <QWidget>

namespace kestrane {

namespace {

// Names the buttons of each window when it shows: by then its form is set up and the buttons
// added in code are there.
class WindowShowWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow())
                NameButtonsForScreenReaders(widget);
        }
        return false;
    }
};

} // namespace

void NameButtonsForScreenReaders(QWidget* window) {
    static const QRegularExpression shortcutSuffix(
        QStringLiteral("\\s+-\\s+(Ctrl\\+|Maj\\+)*F\\d+$"));
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->accessibleName().isEmpty() && button->text().isEmpty() &&
            !button->toolTip().isEmpty())
            button->setAccessibleName(button->toolTip().remove(shortcutSuffix));
    }
}

void NameButtonsOfEveryWindow(QApplication& app) {
    app.installEventFilter(new WindowShowWatcher(&app));
}

} // namespace kestrane
