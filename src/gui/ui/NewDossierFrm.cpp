/*
 * A modal dialog with one name box, cut, copy and paste buttons, and OK and Cancel, which hands
 * the name back through its tag. AskName builds the dialog, clears the tag, sets the title,
 * caption and starting name, then runs it. Only Confirm, run by OK or by Enter through the default
 * button, writes the tag, so Cancel or the close box leaves it empty. Key presses in the name box
 * pass through the dialog's event filter, which drops typed slashes.
 */
#include "ui/NewDossierFrm.h"

#include "text/Formatting.h"
#include "ui/Icons.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrane {

namespace {

QToolButton* EditButton(QWidget* parent, const char* objectName, const char* tip, Picture icon) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setToolTip(QString::fromUtf8(tip));
    button->setIcon(ProgramIcon(icon));
    // A click on these buttons leaves the keyboard focus where it was, in the name box.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

NewDossierFrm::NewDossierFrm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("NewDossierFrm"));
    setWindowTitle(QStringLiteral("Ajouter un dossier"));

    m_frame = new QGroupBox(QStringLiteral("Nom du dossier"), this);
    m_frame->setObjectName(QStringLiteral("Cadre"));
    m_name = new QLineEdit(m_frame);
    m_name->setObjectName(QStringLiteral("NewTxt"));
    m_name->setMinimumWidth(260);
    m_name->installEventFilter(this);

    auto* cut = EditButton(m_frame, "Bouton2", "Couper", Picture::Cut);
    auto* copy = EditButton(m_frame, "Bouton3", "Copier", Picture::Copy);
    auto* paste = EditButton(m_frame, "Bouton4", "Coller", Picture::Paste);

    auto* frameLayout = new QHBoxLayout(m_frame);
    frameLayout->addWidget(m_name, 1);
    frameLayout->addWidget(cut);
    frameLayout->addWidget(copy);
    frameLayout->addWidget(paste);

    auto* ok = new QPushButton(QStringLiteral("&OK   "), this);
    ok->setObjectName(QStringLiteral("Bouton0"));
    // Enter anywhere in the dialog presses OK and so runs Confirm.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Annuler"), this);
    cancel->setObjectName(QStringLiteral("Bouton1"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_frame);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &NewDossierFrm::Confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Each edit button acts on the name box and gives it the focus back.
    const auto thenFocus = [this](auto action) {
        // Wraps an edit action into a slot that applies it to the name box and then puts the focus
        // back there.
        return [this, action] {
            action(m_name);
            m_name->setFocus();
        };
    };
    connect(cut, &QToolButton::clicked, this, thenFocus([](QLineEdit* e) { e->cut(); }));
    connect(copy, &QToolButton::clicked, this, thenFocus([](QLineEdit* e) { e->copy(); }));
    connect(paste, &QToolButton::clicked, this, thenFocus([](QLineEdit* e) { e->paste(); }));
}

QString NewDossierFrm::AskName(QWidget* owner, const QString& title, const QString& frameCaption,
                               const QString& initialName) {
    NewDossierFrm window(owner);
    // Cleared so that a cancelled or closed window returns an empty text.
    window.SetTag(QString());
    window.setWindowTitle(title);
    window.SetFrameCaption(frameCaption);
    window.SetName(initialName);
    // Blocks until OK, Cancel or the close box ends the dialog.
    window.exec();
    return window.Tag();
}

void NewDossierFrm::SetFrameCaption(const QString& caption) {
    m_frame->setTitle(caption);
}

void NewDossierFrm::SetName(const QString& name) {
    m_given = name;
    m_name->setText(name);
    // Selected so that the first key typed replaces the whole starting name.
    m_name->selectAll();
}

// The only place the tag is written. An edited name such as " photos " comes back after
// TrimBlanks.
void NewDossierFrm::Confirm() {
    // An untouched name comes back as it was given: trimmed, " sp" would rename the file.
    m_tag = m_name->text() == m_given ? m_given : TrimBlanks(m_name->text());
    accept();
}

bool NewDossierFrm::eventFilter(QObject* watched, QEvent* event) {
    // Typed separators are dropped before they reach the box; pasted text is left alone.
    if (watched == m_name && event->type() == QEvent::KeyPress) {
        // This is the text the key would type, so any key combination that yields a single slash
        // or backslash is caught. Returning true swallows the key press.
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        if (typed == QLatin1String("/") || typed == QLatin1String("\\"))
            return true;
    }
    // Every other event, and every other object, gets the dialog's normal handling.
    return QDialog::eventFilter(watched, event);
}

} // namespace kestrane
