#pragma once

class QApplication;
class QWidget;

namespace kestrane {

// Gives every button of `window` that shows only a picture its tooltip's text as its accessible
// name (without the key named after it: "Journal d'activité - F9" is read "Journal
// d'activité"), so that a screen reader says what it does.
void NameButtonsForScreenReaders(QWidget* window);

// Does the same for every window of the program as it first shows, dialogs built in code and
// Qt's own included.
void NameButtonsOfEveryWindow(QApplication& app);

} // namespace kestrane
