#pragma once

#include <QDialog>
#include <QStringList>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrane {

// The chooser of the current profile: a tree of the profiles, and the connection details of
// the selected one when the details panel is shown.
class ChangeProfilFrm : public QDialog {
    Q_OBJECT
public:
    // `profiles` in list order; `selection` is the name to preselect.
    ChangeProfilFrm(const QStringList& profiles, const QString& selection,
                    QWidget* parent = nullptr);

    QString Tag() const { return m_tag; }
    // The chosen profile's name once accepted.
    QString Selection() const { return m_selection; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildUi();
    void FillTree();
    void ShowDetails();
    void ApplyPanelLayout();
    void ToggleDetails();
    void Accept();

    QStringList m_profiles;
    QString m_selection;
    QString m_tag;
    bool m_filled = false;
    bool m_details = false;
    QTreeWidget* m_tree = nullptr;
    QGroupBox* m_detailsFrame = nullptr;
    QLineEdit* m_account = nullptr;
    QLineEdit* m_destination = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QLineEdit* m_pan = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_ok = nullptr;
    QToolButton* m_toggle = nullptr;
};

} // namespace kestrane
