#pragma once

#include "ui/Icons.h"

#include <QImage>

namespace kestrane {

// Whether an icon shows the program's picture for a role, compared pixel for pixel.
inline bool ShowsPicture(const QIcon& icon, Picture picture) {
    return !icon.isNull() &&
           icon.pixmap(16, 16).toImage() == ProgramIcon(picture).pixmap(16, 16).toImage();
}

// Whether an icon shows nothing: rows without a picture keep its room, all transparent.
inline bool ShowsNothing(const QIcon& icon) {
    if (icon.isNull())
        return false;
    const QImage image = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

} // namespace kestrane
