/*
 * Asks for one account's password through a designer form. The label names the account, the
 * keyring box is visible only when offered, and OK stays disabled while the password box is empty.
 * Password and KeepInKeyring read the form after it closes; KeepInKeyring is false whenever the
 * box was hidden, even if it was ticked.
 */
#include "profiles/MotDePasseFrm.h"

#include "ui_MotDePasseFrm.h"

#include <QPushButton>

namespace kestrane {

MotDePasseFrm::MotDePasseFrm(const QString& account, bool offerKeyring, bool keyringTicked,
                             QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<::Ui::MotDePasseFrm>()) {
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_ui->CompteLbl->setText(QStringLiteral("Mot de passe de %1 :").arg(account));
    m_ui->MemoriserChk->setVisible(offerKeyring);
    m_ui->MemoriserChk->setChecked(offerKeyring && keyringTicked);
    m_ui->MotDePasseTxt->setFocus();
    // An empty password is no answer.
    QPushButton* ok = m_ui->Boutons->button(QDialogButtonBox::Ok);
    ok->setEnabled(false);
    connect(m_ui->MotDePasseTxt, &QLineEdit::textChanged, ok,
            [ok](const QString& text) { ok->setEnabled(!text.isEmpty()); });
}

MotDePasseFrm::~MotDePasseFrm() = default;

QString MotDePasseFrm::Password() const {
    return m_ui->MotDePasseTxt->text();
}

bool MotDePasseFrm::KeepInKeyring() const {
    return !m_ui->MemoriserChk->isHidden() && m_ui->MemoriserChk->isChecked();
}

} // namespace kestrane
