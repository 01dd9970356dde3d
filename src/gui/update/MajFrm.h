#pragma once

#include "update/UpdateCheck.h"

#include <QDialog>
#include <memory>

namespace Ui {
class MajFrm;
}

namespace kestrane {

// The update window: what the last check announced, the version history, and "&Télécharger",
// which hands the new version's address to the desktop's web browser.
class MajFrm : public QDialog {
    Q_OBJECT
public:
    explicit MajFrm(const UpdateInfo& info, QWidget* parent = nullptr);
    ~MajFrm() override;

private:
    std::unique_ptr<::Ui::MajFrm> m_ui;
};

} // namespace kestrane
