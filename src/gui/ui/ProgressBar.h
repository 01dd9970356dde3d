#pragma once

#include <QColor>
#include <QPointer>
#include <QProgressBar>

// Progress bars that windows create while work runs and destroy when it ends.
namespace kestrane {

using ProgressBarHandle = QPointer<QProgressBar>;

// A visible bar, 16 pixels high, range 0 to 100, placed in pixels inside `parent`; drawn in
// `colour` when one is given.
ProgressBarHandle CreateProgressBar(QWidget* parent, int left, int top, int width,
                                    const QColor& colour = {});
void SetProgressBar(const ProgressBarHandle& bar, int position);
// Harmless when the bar is already gone.
void DestroyProgressBar(ProgressBarHandle& bar);

} // namespace kestrane
