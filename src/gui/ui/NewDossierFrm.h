#pragma once

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kestrane {

// The small window in which the user types one name: of a folder, a file or a profile. It only
// refuses typed "\" and "/"; the caller judges the name. Its tag is the trimmed name when the
// user confirmed, and stays as the caller left it otherwise.
class NewDossierFrm : public QDialog {
    Q_OBJECT
public:
    explicit NewDossierFrm(QWidget* parent = nullptr);

    // Shows the window modally and returns the trimmed name, or an empty text when the user
    // cancelled or confirmed a blank name.
    static QString AskName(QWidget* owner, const QString& title, const QString& frameCaption,
                           const QString& initialName);

    QString Tag() const { return m_tag; }
    void SetTag(const QString& tag) { m_tag = tag; }
    void SetFrameCaption(const QString& caption);
    void SetName(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Confirm();

    QGroupBox* m_frame = nullptr;
    QLineEdit* m_name = nullptr;
    QString m_tag;
    QString m_given; // the name shown first
};

} // namespace kestrane
