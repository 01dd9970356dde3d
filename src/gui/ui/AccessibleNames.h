#pragma once

class QWidget;

namespace kestrane {

// Gives every button of `window` that shows only a picture its tooltip's text as its accessible
// name, so that a screen reader says what it does.
void NameButtonsForScreenReaders(QWidget* window);

} // namespace kestrane
