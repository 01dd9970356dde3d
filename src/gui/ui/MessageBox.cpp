#include "ui/MessageBox.h"

#include <QClipboard>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace kestrane {

namespace {

MessageBoxHook* g_activeHook = nullptr;

QMessageBox::StandardButton StandardButtonOf(int code) {
    switch (code) {
    case MsgResult::kOk:
        return QMessageBox::Ok;
    case MsgResult::kCancel:
        return QMessageBox::Cancel;
    case MsgResult::kAbort:
        return QMessageBox::Abort;
    case MsgResult::kRetry:
        return QMessageBox::Retry;
    case MsgResult::kIgnore:
        return QMessageBox::Ignore;
    case MsgResult::kYes:
        return QMessageBox::Yes;
    default:
        return QMessageBox::No;
    }
}

QMessageBox::Icon IconOfStyle(int style) {
    switch (style & 0xF0) {
    case MsgStyle::kCritical:
        return QMessageBox::Critical;
    case MsgStyle::kQuestion:
        return QMessageBox::Question;
    case MsgStyle::kExclamation:
        return QMessageBox::Warning;
    case MsgStyle::kInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// Esc and the close box give Cancel when the box has it, No for a Yes/No question, and the only
// button of an OK box.
int EscapeButtonOfStyle(int style) {
    const QList<int> buttons = ButtonsOfStyle(style);
    if (buttons.contains(MsgResult::kCancel))
        return MsgResult::kCancel;
    if (buttons.contains(MsgResult::kNo))
        return MsgResult::kNo;
    return buttons.last();
}

// Places the box over the middle of its owner once the box knows its own size, and again when
// that size changes as the box is laid out (a long text wraps only then: measured at its
// showing, the box opened off-centre).
class CentreOnOwner : public QObject {
public:
    CentreOnOwner(QWidget* box, QWidget* owner) : QObject(box), m_box(box), m_owner(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool sized = event->type() == QEvent::Show ||
                           (event->type() == QEvent::Resize && m_box->isVisible());
        if (watched == m_box && sized && m_owner) {
            const QRect owner = m_owner->frameGeometry();
            const QSize box = m_box->frameGeometry().size();
            m_box->move(owner.left() + (owner.width() - box.width()) / 2,
                        owner.top() + (owner.height() - box.height()) / 2);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_box;
    QPointer<QWidget> m_owner;
};

} // namespace

QList<int> ButtonsOfStyle(int style) {
    using namespace MsgResult;
    switch (style & 0x0F) {
    case MsgStyle::kOkCancel:
        return {kOk, kCancel};
    case MsgStyle::kAbortRetryIgnore:
        return {kAbort, kRetry, kIgnore};
    case MsgStyle::kYesNoCancel:
        return {kYes, kNo, kCancel};
    case MsgStyle::kYesNo:
        return {kYes, kNo};
    case MsgStyle::kRetryCancel:
        return {kRetry, kCancel};
    default:
        return {kOk};
    }
}

int DefaultButtonOfStyle(int style) {
    const QList<int> buttons = ButtonsOfStyle(style);
    const qsizetype index = (style & 0xF00) / MsgStyle::kDefaultButton2;
    return buttons.value(index, buttons.first());
}

MessageBoxHook::MessageBoxHook() : m_previous(g_activeHook) {
    g_activeHook = this;
}

MessageBoxHook::~MessageBoxHook() {
    g_activeHook = m_previous;
}

MessageBoxHook* MessageBoxHook::Active() {
    return g_activeHook;
}

int MessageBoxHook::Answer(const RecordedMessage& message) {
    m_messages.append(message);
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return DefaultButtonOfStyle(message.style);
}

namespace {

// A short text would give a box narrower than its title, which the window manager then cuts:
// the box is made wide enough for the title with its buttons.
void WideEnoughForTitle(QMessageBox& box, const QString& title) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const int width = box.fontMetrics().horizontalAdvance(title) + 120;
    // In the buttons' row, so that the box grows in width only.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount() - 1, 0, 1, grid->columnCount());
}

} // namespace

int CenteredMessageBox(QWidget* owner, const QString& text, int style, const QString& title,
                       const QString& detail) {
    const QString caption = title.isEmpty() ? QStringLiteral("Message") : title;
    if (MessageBoxHook* hook = MessageBoxHook::Active())
        return hook->Answer({owner, text, style, caption, detail});

    QWidget* ownerWindow = owner ? owner->window() : nullptr;
    QMessageBox box(IconOfStyle(style), caption, text, QMessageBox::NoButton, ownerWindow);
    box.setObjectName(QStringLiteral("CenteredMessageBox"));
    for (const int code : ButtonsOfStyle(style))
        box.addButton(StandardButtonOf(code));
    box.setDefaultButton(StandardButtonOf(DefaultButtonOfStyle(style)));
    box.setEscapeButton(box.button(StandardButtonOf(EscapeButtonOfStyle(style))));
    if ((style & MsgStyle::kTrustButtons) && box.button(QMessageBox::Yes) &&
        box.button(QMessageBox::No)) {
        box.button(QMessageBox::Yes)->setText(QStringLiteral("Faire &confiance"));
        box.button(QMessageBox::No)->setText(QStringLiteral("Une &seule fois"));
    }
    if (!detail.isEmpty()) {
        // What was said with the server, for whoever helps: shown on demand and copied whole.
        box.setDetailedText(detail);
        QPushButton* copy =
            box.addButton(QStringLiteral("Copier le détail"), QMessageBox::ActionRole);
        copy->setObjectName(QStringLiteral("CopyDetail"));
        // The box stays open: the copy is not an answer.
        copy->disconnect();
        QObject::connect(copy, &QPushButton::clicked, &box, [detail, copy] {
            QGuiApplication::clipboard()->setText(detail);
            copy->setText(QStringLiteral("Détail copié"));
        });
    }
    WideEnoughForTitle(box, caption);
    if (ownerWindow)
        box.installEventFilter(new CentreOnOwner(&box, ownerWindow));
    box.exec();

    QAbstractButton* clicked = box.clickedButton();
    for (const int code : ButtonsOfStyle(style)) {
        if (clicked == box.button(StandardButtonOf(code)))
            return code;
    }
    return EscapeButtonOfStyle(style);
}

} // namespace kestrane
