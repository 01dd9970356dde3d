/*
 * Creates, sets and destroys progress bars through a QPointer handle. When a bar has already been
 * deleted with its parent, setting it does nothing and destroying it is harmless.
 */
#include "ui/ProgressBar.h"

namespace kestrane {

ProgressBarHandle CreateProgressBar(QWidget* parent, int left, int top, int width,
                                    const QColor& colour) {
    auto* bar = new QProgressBar(parent);
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setGeometry(left, top, width, 16);
    if (colour.isValid()) {
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Highlight, colour);
        bar->setPalette(palette);
    }
    bar->show();
    return bar;
}

void SetProgressBar(const ProgressBarHandle& bar, int position) {
    // Out-of-range values are clamped: 150 shows a full bar and -5 an empty one.
    if (bar)
        bar->setValue(std::clamp(position, 0, 100));
}

void DestroyProgressBar(ProgressBarHandle& bar) {
    // Deleting a null pointer does nothing. clear then leaves the caller's handle null.
    delete bar.data();
    bar.clear();
}

} // namespace kestrane
