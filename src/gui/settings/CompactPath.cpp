/*
 * Shortens paths to fit a control's width by cutting from the middle of the folder part while
 * keeping the last component. The full path is stored in the tooltip, where FullText gets it back.
 * CompactPathText does the measuring, and ShowCompactPath applies it to a label, line edit or
 * button. FollowCompactPath also attaches one event filter per control that shows the stored path
 * again on each resize or show.
 */
#include "settings/CompactPath.h"

#include "text/PathHelpers.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <cmath>

namespace kestrane {

namespace {

const QString kEllipsis = QStringLiteral("...");

// Controls of any other type give an empty string.
QString ControlText(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    return QString();
}

void SetControlText(QWidget* control, const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
}

} // namespace

QString CompactPathText(const QString& path, QChar separator, const QFontMetrics& metrics,
                        int width) {
    const auto fits = [&](const QString& text) {
        return metrics.horizontalAdvance(text) <= width;
    };
    if (fits(path))
        return path;
    // The tail keeps its separator: "/a/b/report.txt" gives tail "/report.txt" and head "/a/b".
    const qsizetype lastSep = path.lastIndexOf(separator);
    const QString tail = lastSep >= 0 ? path.mid(lastSep) : QString();
    const QString head = lastSep >= 0 ? path.left(lastSep) : path;
    // With no separator, or when even "..." and the last component are too wide, Qt's own middle
    // elision of the whole path is used.
    if (tail.isEmpty() || !fits(kEllipsis + tail))
        return metrics.elidedText(path, Qt::ElideMiddle, width);

    // The longest start of the head that still fits before the ellipsis and the last component.
    qsizetype low = 0;
    // low is always a length known to fit (0 fits, as checked above) and high is the largest still
    // possible; the loop ends when they meet.
    qsizetype high = head.size();
    while (low < high) {
        // Rounding up keeps mid above low, so low = mid always narrows the range.
        const qsizetype mid = (low + high + 1) / 2;
        if (fits(head.left(mid) + kEllipsis + tail))
            low = mid;
        else
            high = mid - 1;
    }
    return head.left(low) + kEllipsis + tail;
}

void ShowCompactPath(QWidget* control, const QString& text, bool remote) {
    const QChar separator = remote ? QLatin1Char('/') : LocalSeparator();
    // 95% of the width, rounded: a 200-pixel control gives 190.
    const int width = static_cast<int>(std::lround(control->width() * 0.95));
    const QString shown = CompactPathText(text, separator, QFontMetrics(control->font()), width);
    SetControlText(control, shown);
    // Clearing the tooltip when nothing was cut keeps an earlier full path from lingering, which
    // FullText relies on.
    control->setToolTip(shown != text ? text : QString());
}

namespace {

// Shows its control's path again, shortened to the width it has now.
class CompactPathKeeper : public QObject {
public:
    // Parented to the control, so it is deleted with it; the remote flag is fixed here.
    CompactPathKeeper(QWidget* control, QString path, bool remote)
        : QObject(control), m_path(std::move(path)), m_remote(remote) {}
    void SetPath(const QString& path) { m_path = path; }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            ShowCompactPath(static_cast<QWidget*>(watched), m_path, m_remote);
        // Returning false lets the control handle the event as usual.
        return false;
    }

private:
    QString m_path;
    bool m_remote;
};

} // namespace

void FollowCompactPath(QWidget* control, const QString& text, bool remote) {
    CompactPathKeeper* keeper = nullptr;
    // Reuses a keeper already on the control so repeated calls do not stack filters. A reused
    // keeper gets the new path but keeps the remote flag it was created with.
    for (QObject* child : control->children()) {
        if (auto* found = dynamic_cast<CompactPathKeeper*>(child))
            keeper = found;
    }
    if (keeper) {
        keeper->SetPath(text);
    } else {
        keeper = new CompactPathKeeper(control, text, remote);
        control->installEventFilter(keeper);
    }
    ShowCompactPath(control, text, remote);
}

QString FullText(const QWidget* control) {
    const QString tip = control->toolTip();
    // The tooltip is set only for a shortened path, so when it is empty the shown text is already
    // whole.
    return tip.isEmpty() ? ControlText(control) : tip;
}

} // namespace kestrane
