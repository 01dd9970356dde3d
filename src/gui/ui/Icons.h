#pragma once

#include <QIcon>
#include <QStyle>

namespace kestrane {

// An icon of the desktop theme, or the style's standard picture when the theme has none.
QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback);

} // namespace kestrane
