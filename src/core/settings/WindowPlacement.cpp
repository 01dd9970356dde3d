/*
 * Reads and writes a window's state and bounds in its settings section through ReadIntSetting and
 * WriteIntSetting, with the main window's section handled apart. It also converts between stored
 * outer bounds and a window's inner rectangle, and moves bounds inside a work area.
 */
#include "settings/WindowPlacement.h"

#include "settings/Settings.h"

namespace kestrane {

namespace {

bool IsMainWindowSection(const QString& section) {
    return section == QStringView(kMainWindowSection);
}

int ReadInt(const QString& section, const char16_t* key) {
    return static_cast<int>(ReadIntSetting(section, QString::fromUtf16(key)));
}

void WriteInt(const QString& section, const char16_t* key, int value) {
    WriteIntSetting(section, QString::fromUtf16(key), value);
}

} // namespace

WindowPlacement ReadWindowPlacement(const QString& section) {
    WindowPlacement placement;
    // The main window gets only a position: its bounds stay 0 by 0 at Left, Top, and its state
    // stays normal.
    if (IsMainWindowSection(section)) {
        placement.boundsTwips.moveTo(ReadInt(section, u"Left"), ReadInt(section, u"Top"));
        return placement;
    }
    const int state = ReadInt(section, u"WindowState");
    // Only a stored 2 gives maximised, so a stored 1 (minimised) or any other number reads as
    // normal.
    placement.state = state == 2 ? WindowState::Maximized : WindowState::Normal;
    const int width = ReadInt(section, u"Width");
    if (width == 0)
        return placement;
    placement.boundsTwips = QRect(ReadInt(section, u"Left"), ReadInt(section, u"Top"), width,
                                  ReadInt(section, u"Height"));
    return placement;
}

void WriteWindowPlacement(const QString& section, const WindowPlacement& placement) {
    // The state is written first, so a maximised window updates it while keeping the Left, Top,
    // Width and Height of its last normal save.
    WriteInt(section, u"WindowState", static_cast<int>(placement.state));
    if (placement.state != WindowState::Normal)
        return;
    WriteInt(section, u"Left", placement.boundsTwips.left());
    WriteInt(section, u"Top", placement.boundsTwips.top());
    if (IsMainWindowSection(section))
        return;
    WriteInt(section, u"Height", placement.boundsTwips.height());
    WriteInt(section, u"Width", placement.boundsTwips.width());
}

QRect InnerFromOuter(const QRect& outer, const QMargins& frame) {
    return outer.marginsRemoved(frame);
}

QRect OuterFromInner(const QRect& inner, const QMargins& frame) {
    return inner.marginsAdded(frame);
}

QRect KeepInWorkArea(QRect window, const QRect& workArea) {
    if (window.top() < workArea.top())
        window.moveTop(workArea.top());
    if (window.left() < workArea.left())
        window.moveLeft(workArea.left());
    // The edges are top plus height and left plus width, one past QRect's bottom() and right().
    // For example, with area (0, 0, 1000, 800) and window (-50, 700, 300, 200), left moves to 0,
    // then 700 + 200 > 800 moves top to 600.
    const int bottom = workArea.top() + workArea.height();
    if (window.top() + window.height() > bottom)
        window.moveTop(bottom - window.height());
    const int right = workArea.left() + workArea.width();
    if (window.left() + window.width() > right)
        window.moveLeft(right - window.width());
    return window;
}

} // namespace kestrane
