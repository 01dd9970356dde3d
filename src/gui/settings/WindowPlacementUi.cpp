#include "settings/WindowPlacementUi.h"

#include "settings/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>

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

// Gives the window these outer bounds: the frame's thickness is known only once it is shown.
void SetOuterBounds(QWidget* window, const QRect& outer) {
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    window->resize(outer.size() - frame);
    window->move(outer.topLeft());
}

} // namespace

void RestoreWindowPlacement(const QString& section, QWidget* window) {
    const WindowPlacement placement = ReadWindowPlacement(section);
    if (section == QStringView(kMainWindowSection)) {
        window->move(ToPixels(placement.boundsTwips).topLeft());
        return;
    }
    if (!placement.boundsTwips.isEmpty())
        SetOuterBounds(window, ToPixels(placement.boundsTwips));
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
    placement.boundsTwips = ToTwips(window->frameGeometry());
    WriteWindowPlacement(section, placement);
}

void KeepInWorkArea(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect frame = window->frameGeometry();
    const QRect moved = KeepInWorkArea(frame, screen->availableGeometry());
    if (moved.topLeft() != frame.topLeft())
        window->move(moved.topLeft());
}

} // namespace kestrane
