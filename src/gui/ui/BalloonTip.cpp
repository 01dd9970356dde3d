#include "ui/BalloonTip.h"

#include "ui/Icons.h"

#include <QGridLayout>
#include <QLabel>
#include <QStyle>

namespace kestrane {

namespace {

QPointer<BalloonTip>& ShownTip() {
    static QPointer<BalloonTip> tip;
    return tip;
}

} // namespace

BalloonTip::BalloonTip(QWidget* field)
    : QFrame(field->window(), Qt::ToolTip | Qt::FramelessWindowHint), m_field(field) {
    setObjectName(QStringLiteral("BalloonTip"));
    setAttribute(Qt::WA_DeleteOnClose);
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
    tip->adjustSize();
    tip->move(field->mapToGlobal(QPoint(field->width() / 4, field->height())));
    tip->show();
    tip->m_timeout.start();
    ShownTip() = tip;
}

void BalloonTip::HideFor(QWidget* field) {
    if (BalloonTip* tip = ShownTip(); tip && tip->m_field == field)
        tip->close();
}

BalloonTip* BalloonTip::Shown() {
    BalloonTip* tip = ShownTip();
    return tip && tip->isVisible() ? tip : nullptr;
}

QString BalloonTip::Title() const {
    return m_title->text();
}

QString BalloonTip::Text() const {
    return m_text->text();
}

} // namespace kestrane
