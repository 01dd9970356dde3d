#pragma once

#include <QDialog>
#include <QMap>
#include <memory>

class QLabel;

namespace Ui {
class frmAbout;
}

namespace kestrane {

// The about window: title, version, description, notice, and links to the program's web page
// and e-mail address (settings "ProgramWebAddress" and "ProgramEmail" of "Profil standard";
// shown as plain text when not set) that open with the desktop's handler.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);
    ~frmAbout() override;

    // "Version 2.04, Révision 2".
    static QString VersionText(int major, int minor, int revision);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeLink(QWidget* link, const QString& target);
    void ShowHover(QWidget* link, bool over);

    std::unique_ptr<::Ui::frmAbout> m_ui;
    QMap<QWidget*, QString> m_targets;
};

} // namespace kestrane
