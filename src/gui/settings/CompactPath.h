#pragma once

#include <QFontMetrics>
#include <QString>
#include <QWidget>

// Long paths shown shortened in the middle, the full path kept as the control's tooltip.
namespace kestrane {

// The path with characters in its middle replaced by "..." so that it fits `width` pixels,
// keeping as much as possible of its last component.
QString CompactPathText(const QString& path, QChar separator, const QFontMetrics& metrics,
                        int width);

// Shows `text` in a label, line edit or button, shortened to 95% of its width; the tooltip holds
// the full text when it was shortened and is cleared otherwise. Remote paths split at "/", local
// ones at the native separator.
void ShowCompactPath(QWidget* control, const QString& text, bool remote);

// The same, shown again whenever the control is laid out or resized: shortened in the
// constructor, a path was cut to the width the control had before the window's layout.
void FollowCompactPath(QWidget* control, const QString& text, bool remote);

// The full text of a control shown by ShowCompactPath: its tooltip when set, otherwise its text.
QString FullText(const QWidget* control);

} // namespace kestrane
