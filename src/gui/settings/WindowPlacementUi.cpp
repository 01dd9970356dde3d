#include "settings/WindowPlacementUi.h"

#include "settings/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace kestrane {

namespace {

QRect ToTwips(const QRect& pixels) {
    return {pixels.left() * kTwipsPerPixel, pixels.top() * kTwipsPerPixel,
            pixels.width() * kTwipsPerPixel, pixels.height() * kTwipsPerPixel};
}

QRect ToPixels(const QRect& twips) {
    return {twips.left() / kTwipsPerPixel, twips.top() / kTwipsPerPixel,
            twips.width() / kTwipsPerPixel, twips.height() / kTwipsPerPixel};
}

// The frame the window manager last gave a window: the best guess for a window not yet framed.
QMargins& LastFrameSeen() {
    static QMargins frame;
    return frame;
}

bool InNormalState(const QWidget* window) {
    return !window->isMaximized() && !window->isFullScreen() && !window->isMinimized();
}

// The frame of the window in its normal state: a maximised window's frame is another (window
// managers drop its borders) and says nothing of the normal one.
QMargins FrameOf(QWidget* window) {
    const QWindow* handle = window->windowHandle();
    const QMargins frame = handle && window->isVisible() && InNormalState(window)
                               ? handle->frameMargins()
                               : QMargins();
    if (!frame.isNull())
        LastFrameSeen() = frame;
    return frame.isNull() ? LastFrameSeen() : frame;
}

// Runs `action` once the window manager has framed the shown window in its normal state (it
// tells Qt a moment after the window appears, with a move), or a second after the window is
// shown when no frame comes (no window manager, offscreen). A window shown maximised waits until
// it is brought back to its normal bounds.
class WhenFramed : public QObject {
public:
    static void Run(QWidget* window, std::function<void()> action) {
        if (Framed(window)) {
            action();
            return;
        }
        new WhenFramed(window, std::move(action));
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show && !m_fallback.isActive())
            m_fallback.start();
        // The window manager frames a window in a burst of moves and resizes, and changes the
        // frame when the window leaves the maximised state: the frame is taken once the burst
        // is over.
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show ||
            type == QEvent::WindowStateChange)
            m_settled.start();
        return false;
    }

private:
    WhenFramed(QWidget* window, std::function<void()> action)
        : QObject(window), m_window(window), m_action(std::move(action)) {
        window->installEventFilter(this);
        m_settled.setSingleShot(true);
        m_settled.setInterval(kSettleMs);
        connect(&m_settled, &QTimer::timeout, this, [this] {
            if (m_window && Framed(m_window))
                Fire();
        });
        m_fallback.setSingleShot(true);
        m_fallback.setInterval(1000);
        connect(&m_fallback, &QTimer::timeout, this, &WhenFramed::Fire);
        if (window->isVisible())
            m_fallback.start();
    }

    static bool Framed(QWidget* window) {
        return window->isVisible() && InNormalState(window) && window->windowHandle() &&
               !window->windowHandle()->frameMargins().isNull();
    }

    void Fire() {
        if (m_fired || (m_window && !InNormalState(m_window)))
            return;
        m_fired = true;
        if (m_window) {
            m_window->removeEventFilter(this);
            m_action();
        }
        deleteLater();
    }

    static constexpr int kSettleMs = 60;
    QPointer<QWidget> m_window;
    std::function<void()> m_action;
    QTimer m_settled;
    QTimer m_fallback;
    bool m_fired = false;
};

// The window's outer bounds, its frame counted as it is known now. (A window's position is
// always its frame's, framed or not.)
QRect OuterBounds(QWidget* window) {
    return QRect(window->pos(), OuterFromInner(window->rect(), FrameOf(window)).size());
}

// Gives the window these outer bounds, its frame counted as it is known now.
void SetOuterBounds(QWidget* window, const QRect& outer) {
    if (window->isMaximized())
        return; // it keeps these bounds for when it is restored
    window->resize(InnerFromOuter(outer, FrameOf(window)).size());
    window->move(outer.topLeft());
}

} // namespace

void RestoreWindowPlacement(const QString& section, QWidget* window) {
    const WindowPlacement placement = ReadWindowPlacement(section);
    if (section == QStringView(kMainWindowSection)) {
        window->move(ToPixels(placement.boundsTwips).topLeft());
        return;
    }
    if (!placement.boundsTwips.isEmpty()) {
        const QRect outer = ToPixels(placement.boundsTwips);
        SetOuterBounds(window, outer);
        // Until the window is framed its frame can only be guessed: the bounds are given
        // again once it is known, so that the window has exactly the stored outer size.
        QPointer<QWidget> target(window);
        WhenFramed::Run(window, [target, outer] {
            if (target)
                SetOuterBounds(target, outer);
        });
    }
    if (placement.state == WindowState::Maximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    else
        window->setWindowState(window->windowState() &
                               ~(Qt::WindowMaximized | Qt::WindowMinimized));
}

void SaveWindowPlacement(const QString& section, QWidget* window) {
    WindowPlacement placement;
    if (window->isMinimized())
        placement.state = WindowState::Minimized;
    else if (window->isMaximized())
        placement.state = WindowState::Maximized;
    placement.boundsTwips = ToTwips(OuterBounds(window));
    WriteWindowPlacement(section, placement);
}

void KeepInWorkArea(QWidget* window) {
    // The whole frame must be inside, and the frame is known only once the window manager has
    // framed the shown window: the correction waits for it (a guessed frame could leave the
    // window a few pixels off the edge it should rest on).
    QPointer<QWidget> target(window);
    WhenFramed::Run(window, [target] {
        if (!target)
            return;
        QScreen* screen = target->screen() ? target->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        const QRect outer = OuterBounds(target);
        const QRect moved = KeepInWorkArea(outer, screen->availableGeometry());
        if (moved.topLeft() != outer.topLeft())
            target->move(moved.topLeft());
    });
}

} // namespace kestrane
