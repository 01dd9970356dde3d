#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace kestrane {

// Makes a widget that has no click of its own (a picture) run `clicked` when the left button
// is released over it.
void WhenClicked(QWidget* widget, std::function<void()> clicked);

} // namespace kestrane
