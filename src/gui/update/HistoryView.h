#pragma once

class QTextEdit;

namespace kestrane {

// Shows the version history kept by the update check in a text box, as rich text; the box
// stays empty when there is no history.
void ShowUpdateHistory(QTextEdit* box);

} // namespace kestrane
