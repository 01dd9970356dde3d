/*
 * Shows one balloon tip at a time next to a field. A static QPointer tracks the current tip.
 * ShowAt closes the previous tip, builds the new one, sizes it, places it and starts its timeout.
 * Closing deletes the tip because of WA_DeleteOnClose, which nulls that pointer. A click on the
 * tip closes it and is passed on to the widget underneath.
 */
#include "ui/BalloonTip.h"

#include "ui/Icons.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace kestrane {

namespace {

QPointer<BalloonTip>& ShownTip() {
    // The QPointer becomes null by itself once the tip is deleted.
    static QPointer<BalloonTip> tip;
    return tip;
}

// Under the field, a little in from its left; kept on the screen, above the field when there is
// no room below.
QPoint Placed(QWidget* field, const QSize& size) {
    // The anchor is a quarter in from the field's left at its bottom edge; for a 200x24 field that
    // is (50,24).
    QPoint at = field->mapToGlobal(QPoint(field->width() / 4, field->height()));
    const QScreen* screen = field->screen();
    if (!screen)
        return at;
    const QRect area = screen->availableGeometry();
    // QRect's bottom is inclusive, hence the +1. A tip that overflows below is placed with its
    // bottom at the field's top.
    if (at.y() + size.height() > area.bottom() + 1)
        at.setY(field->mapToGlobal(QPoint(0, 0)).y() - size.height());
    // std::max keeps the clamp range valid when the tip is wider than the area. For example, with
    // a 1920-wide area, a 300-wide tip and x = 1800, x becomes 1620.
    at.setX(
        std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    at.setY(
        std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    return at;
}

} // namespace

BalloonTip::BalloonTip(QWidget* field)
    : QFrame(field->window(), Qt::ToolTip | Qt::FramelessWindowHint), m_field(field) {
    setObjectName(QStringLiteral("BalloonTip"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The tip shows without activating, so the focus stays in the field.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::Box);
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    m_icon = new QLabel(this);
    m_icon->setPixmap(ProgramIcon(Picture::Information).pixmap(32, 32));
    m_title = new QLabel(this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_text = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setMaximumWidth(360);
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_icon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(m_title, 0, 1);
    grid->addWidget(m_text, 1, 1);
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(kShownForMs);
    connect(&m_timeout, &QTimer::timeout, this, &QWidget::close);
}

void BalloonTip::ShowAt(QWidget* field, const QString& title, const QString& text) {
    if (BalloonTip* old = ShownTip())
        old->close();
    auto* tip = new BalloonTip(field);
    tip->m_title->setText(title);
    tip->m_text->setText(text);
    // The tip is sized before Placed so the placement uses its real size.
    tip->adjustSize();
    tip->move(Placed(field, tip->size()));
    tip->show();
    tip->m_timeout.start();
    ShownTip() = tip;
}

// The tip covers the fields below the one it helps with: a click on it goes on to what it
// covers, as if the tip were not there.
void BalloonTip::mousePressEvent(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    const Qt::MouseButton button = event->button();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // The tip is hidden first so widgetAt finds what lies below it. close() with WA_DeleteOnClose
    // deletes it later, so `this` stays usable here.
    hide();
    close();
    QWidget* under = QApplication::widgetAt(global);
    if (!under || under == this)
        return;
    // The focus first, as a click on the window itself would give it.
    for (QWidget* w = under; w; w = w->parentWidget()) {
        // The focus goes to the first enabled ancestor that takes click focus, without leaving the
        // window.
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
            w->setFocus(Qt::MouseFocusReason);
            break;
        }
        if (w->isWindow())
            break;
    }
    const QPointF local = under->mapFromGlobal(QPointF(global));
    QMouseEvent press(QEvent::MouseButtonPress, local, QPointF(global), button, button, modifiers);
    QApplication::sendEvent(under, &press);
    // The release carries no held buttons, as a real one would.
    QMouseEvent release(QEvent::MouseButtonRelease, local, QPointF(global), button, Qt::NoButton,
                        modifiers);
    QApplication::sendEvent(under, &release);
}

void BalloonTip::HideFor(QWidget* field) {
    // A tip that belongs to another field is left open.
    if (BalloonTip* tip = ShownTip(); tip && tip->m_field == field)
        tip->close();
}

BalloonTip* BalloonTip::Shown() {
    BalloonTip* tip = ShownTip();
    // A tip that is hidden but not yet deleted, as after a click, counts as not shown.
    return tip && tip->isVisible() ? tip : nullptr;
}

QString BalloonTip::Title() const {
    return m_title->text();
}

QString BalloonTip::Text() const {
    return m_text->text();
}

} // namespace kestrane
