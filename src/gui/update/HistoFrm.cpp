/*
 * A dialog built from its designer form; it shows the update history in its rich-text box and
 * closes, accepted, with its one button.
 */
#include "update/HistoFrm.h"

#include "ui_HistoFrm.h"
#include "update/HistoryView.h"

namespace kestrane {

HistoFrm::HistoFrm(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<::Ui::HistoFrm>()) {
    m_ui->setupUi(this);
    // Removes the title bar's help button.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ShowUpdateHistory(m_ui->RichBox);
    connect(m_ui->Bouton, &QPushButton::clicked, this, &QDialog::accept);
}

HistoFrm::~HistoFrm() = default;

} // namespace kestrane
