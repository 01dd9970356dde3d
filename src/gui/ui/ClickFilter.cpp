/*
 * Runs a callback when the left mouse button is released inside a widget, through an event filter
 * that the widget itself owns, and gives the widget a pointing-hand cursor.
 */
#include "ui/ClickFilter.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

namespace kestrane {

namespace {

class ClickFilter : public QObject {
public:
    ClickFilter(QWidget* widget, std::function<void()> clicked)
        : QObject(widget), m_widget(widget), m_clicked(std::move(clicked)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_widget && event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A release outside the widget's rectangle, after the pointer was dragged off it, runs
            // nothing, and so does a release of any other button.
            if (mouse->button() == Qt::LeftButton &&
                m_widget->rect().contains(mouse->position().toPoint()))
                m_clicked();
        }
        // Returning false lets the widget still receive the release.
        return false;
    }

private:
    QWidget* m_widget;
    std::function<void()> m_clicked;
};

} // namespace

void WhenClicked(QWidget* widget, std::function<void()> clicked) {
    // The filter is parented to the widget, so it is deleted along with it.
    widget->installEventFilter(new ClickFilter(widget, std::move(clicked)));
    widget->setCursor(Qt::PointingHandCursor);
}

} // namespace kestrane
