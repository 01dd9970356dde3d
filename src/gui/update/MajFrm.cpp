#include "update/MajFrm.h"

#include "settings/Shell.h"
#include "ui/Icons.h"
#include "ui/MessageBox.h"
#include "ui_MajFrm.h"
#include "update/HistoryView.h"

namespace kestrane {

MajFrm::MajFrm(const UpdateInfo& info, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<::Ui::MajFrm>()) {
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_ui->Txt0->setText(info.version);
    m_ui->Txt1->setText(info.date);
    m_ui->Txt2->setText(info.size);
    m_ui->Image1->setPixmap(ProgramIcon(Picture::UpdateAvailable).pixmap(48, 48));
    ShowUpdateHistory(m_ui->RichBox);
    const QString address = info.address;
    connect(m_ui->Bouton0, &QPushButton::clicked, this, [this, address] {
        // Only a web address goes to the desktop: the server's text could name any program.
        if (!IsWebAddress(address)) {
            CenteredMessageBox(this,
                               QStringLiteral("L'adresse de téléchargement annoncée n'est pas une "
                                              "adresse web :\n\n") +
                                   address,
                               MsgStyle::kExclamation, windowTitle());
            return;
        }
        OpenDocument(address); // the browser asks where to save it and downloads it
        accept();
    });
    connect(m_ui->Bouton1, &QPushButton::clicked, this, &QDialog::reject);
}

MajFrm::~MajFrm() = default;

} // namespace kestrane
