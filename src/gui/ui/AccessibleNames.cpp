#include "ui/AccessibleNames.h"

#include <QAbstractButton>
#include <QWidget>

namespace kestrane {

void NameButtonsForScreenReaders(QWidget* window) {
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->accessibleName().isEmpty() && button->text().isEmpty() &&
            !button->toolTip().isEmpty())
            button->setAccessibleName(button->toolTip());
    }
}

} // namespace kestrane
