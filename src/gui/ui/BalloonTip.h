#pragma once

#include <QFrame>
#include <QPointer>
#include <QTimer>

class QLabel;

namespace kestrane {

// Balloon help: a tip with the information icon, a title and a text, shown under a field (on the
// screen). It stays until the field loses the focus (its window calls HideFor) or a few seconds
// pass, unlike a tooltip, which the next event of the mouse or keyboard takes away; a click on
// it reaches what it covers.
class BalloonTip : public QFrame {
    Q_OBJECT
public:
    static constexpr int kShownForMs = 10000;

    static void ShowAt(QWidget* field, const QString& title, const QString& text);
    // Hides the tip when it is the one of this field.
    static void HideFor(QWidget* field);
    // The tip on screen, if any.
    static BalloonTip* Shown();

    QString Title() const;
    QString Text() const;
    QWidget* Field() const { return m_field; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    explicit BalloonTip(QWidget* field);

    QPointer<QWidget> m_field;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_text = nullptr;
    QTimer m_timeout;
};

} // namespace kestrane
