#pragma once

#include <QMargins>
#include <QRect>
#include <QString>

// Window placements as the settings file stores them: in twips, 15 per device-independent pixel.
namespace kestrane {

inline constexpr int kTwipsPerPixel = 15;

// Section of the main window, whose size the program sets itself: only its position is kept.
inline constexpr char16_t kMainWindowSection[] = u"Prm_Kestrane";

enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };

struct WindowPlacement {
    WindowState state = WindowState::Normal;
    QRect boundsTwips; // outer bounds; an empty width means "keep the designed bounds"
};

// The placement stored in a section. A stored minimised state comes back as normal. For the
// main window only Left and Top are read; for other windows a missing or zero width leaves the
// bounds empty.
WindowPlacement ReadWindowPlacement(const QString& section);

// Writes the state, and the bounds only when the state is normal (so a minimised or maximised
// window leaves its last normal bounds in the file). The main window writes no size.
void WriteWindowPlacement(const QString& section, const WindowPlacement& placement);

// Stored bounds are a window's outer bounds, its frame included, while a window is placed by
// its inner rectangle: the one for given outer bounds and frame thickness, and back. A restore
// followed by a save gives the same numbers.
QRect InnerFromOuter(const QRect& outer, const QMargins& frame);
QRect OuterFromInner(const QRect& inner, const QMargins& frame);

// Moves a window's bounds into the work area (both in the same unit): top, left, then bottom and
// right, so that a window larger than the area ends with its bottom and right edges on the area's.
QRect KeepInWorkArea(QRect window, const QRect& workArea);

} // namespace kestrane
