#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class MotDePasseFrm;
}

namespace kestrane {

// Asks the password of an account that keeps none in the settings file, masked; may offer to
// keep it in the desktop's keyring.
class MotDePasseFrm : public QDialog {
    Q_OBJECT
public:
    // `account` as the main window shows it; `offerKeyring`: the keyring box is shown, ticked
    // when `keyringTicked`.
    MotDePasseFrm(const QString& account, bool offerKeyring, bool keyringTicked,
                  QWidget* parent = nullptr);
    ~MotDePasseFrm() override;

    QString Password() const;
    bool KeepInKeyring() const;

private:
    std::unique_ptr<::Ui::MotDePasseFrm> m_ui;
};

} // namespace kestrane
