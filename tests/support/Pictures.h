#pragma once

#include "ui/Icons.h"

#include <QImage>

namespace kestrane {

// Whether an icon shows the program's picture for a role, compared pixel for pixel.
inline bool ShowsPicture(const QIcon& icon, Picture picture) {
    return !icon.isNull() &&
           icon.pixmap(16, 16).toImage() == ProgramIcon(picture).pixmap(16, 16).toImage();
}

} // namespace kestrane
