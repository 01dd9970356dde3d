#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class HistoFrm;
}

namespace kestrane {

// The version history kept by the update check; empty, without a message, when there is none.
class HistoFrm : public QDialog {
    Q_OBJECT
public:
    explicit HistoFrm(QWidget* parent = nullptr);
    ~HistoFrm() override;

private:
    std::unique_ptr<::Ui::HistoFrm> m_ui;
};

} // namespace kestrane
