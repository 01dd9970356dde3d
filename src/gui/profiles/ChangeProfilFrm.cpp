/*
 * Builds the profile chooser entirely in code: a group of read-only connection details, a tree
 * with one root and one child per profile name, a line with the chosen name, a count label and the
 * buttons. The tree is filled on the first showEvent, which also reads whether the details panel
 * is shown. ShowDetails follows the tree's current item: it loads the chosen profile by name into
 * the read-only fields and enables OK only when a profile, not the root, is selected. The toggle
 * button flips the panel and writes that choice to the options. Accept copies the current item's
 * text into m_selection and sets the tag to "1" before accepting.
 */
#include "profiles/ChangeProfilFrm.h"

#include "profiles/ConnectionProfile.h"
#include "profiles/ProfileStore.h"
#include "settings/CompactPath.h"
#include "settings/Options.h"
#include "settings/Settings.h"
#include "ui/Icons.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtMath>

namespace kestrane {

namespace {
// Caption of the tree's root. ShowDetails treats any item with this text as the root, so a profile
// of the same name shows no details and leaves OK disabled.
const QString kRoot = QStringLiteral("Mes Connexions");
} // namespace

ChangeProfilFrm::ChangeProfilFrm(const QStringList& profiles, const QString& selection,
                                 QWidget* parent)
    : QDialog(parent), m_profiles(profiles), m_selection(selection) {
    setObjectName(QStringLiteral("ChangeProfilFrm"));
    setWindowTitle(QStringLiteral("Choix d'un Profil de connexion"));
    BuildUi();
}

void ChangeProfilFrm::BuildUi() {
    m_detailsFrame = new QGroupBox(QStringLiteral("Paramètres de connexion"), this);
    m_detailsFrame->setObjectName(QStringLiteral("Cadre0"));
    // Makes a read-only line inside the details group, named Txt0, Txt1 and so on by its index.
    const auto readOnly = [this](int index) {
        auto* box = new QLineEdit(m_detailsFrame);
        box->setObjectName(QStringLiteral("Txt%1").arg(index));
        box->setReadOnly(true);
        return box;
    };
    m_account = readOnly(0);
    m_destination = readOnly(1);
    m_description = new QPlainTextEdit(m_detailsFrame);
    m_description->setObjectName(QStringLiteral("Txt2"));
    m_description->setReadOnly(true);
    // Room for three lines whatever the desktop's font: as tall as three lines laid out.
    QTextDocument threeLines;
    threeLines.setDefaultFont(m_description->font());
    // Uses the same document margin as the box itself, so the measured height matches what the box
    // will need.
    threeLines.setDocumentMargin(m_description->document()->documentMargin());
    threeLines.setPlainText(QStringLiteral("1\n2\n3"));
    // The laid-out height of three lines, plus the frame on both sides, plus 2 pixels: for
    // example, 51 pixels of text and a 1-pixel frame give 51 + 2 + 2 = 55.
    m_description->setFixedHeight(qCeil(threeLines.size().height()) +
                                  2 * m_description->frameWidth() + 2);
    auto* details = new QGridLayout(m_detailsFrame);
    auto* siteLabel = new QLabel(QStringLiteral("Site destination :"), m_detailsFrame);
    siteLabel->setObjectName(QStringLiteral("Lbl0"));
    auto* folderLabel = new QLabel(QStringLiteral("Dossier destination :"), m_detailsFrame);
    folderLabel->setObjectName(QStringLiteral("Lbl1"));
    details->addWidget(siteLabel, 0, 0);
    details->addWidget(m_account, 0, 1);
    details->addWidget(folderLabel, 1, 0);
    details->addWidget(m_destination, 1, 1);
    // The description spans both columns of the third row.
    details->addWidget(m_description, 2, 0, 1, 2);

    auto* treeFrame = new QGroupBox(this);
    treeFrame->setObjectName(QStringLiteral("Cadre1"));
    m_tree = new QTreeWidget(treeFrame);
    m_tree->setObjectName(QStringLiteral("TV"));
    // One column with no header: the tree only lists names.
    m_tree->setHeaderHidden(true);
    (new QVBoxLayout(treeFrame))->addWidget(m_tree);

    m_pan = new QLineEdit(this);
    m_pan->setObjectName(QStringLiteral("Pan"));
    m_pan->setReadOnly(true);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("NbDirLbl"));

    m_ok = new QPushButton(QStringLiteral("&OK   "), this);
    m_ok->setObjectName(QStringLiteral("Bouton0"));
    // Default button, so Enter accepts.
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Annuler"), this);
    cancel->setObjectName(QStringLiteral("Bouton1"));
    m_toggle = new QToolButton(this);
    m_toggle->setObjectName(QStringLiteral("Bouton2"));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_toggle);
    // Stretch 1 lets the count label take the spare width, which pushes OK and Cancel to the
    // right.
    bottom->addWidget(m_count, 1);
    bottom->addWidget(m_ok);
    bottom->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_detailsFrame);
    // The tree group takes the dialog's spare height.
    layout->addWidget(treeFrame, 1);
    layout->addWidget(m_pan);
    layout->addLayout(bottom);
    resize(420, 460);

    connect(m_ok, &QPushButton::clicked, this, &ChangeProfilFrm::Accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_toggle, &QToolButton::clicked, this, &ChangeProfilFrm::ToggleDetails);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &ChangeProfilFrm::ShowDetails);
    // A double-click accepts only when OK would, so double-clicking the root does nothing.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_ok->isEnabled())
            Accept();
    });
}

void ChangeProfilFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The tree is filled once; later shows keep it.
    if (!m_filled) {
        m_filled = true;
        FillTree();
    }
}

void ChangeProfilFrm::FillTree() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The panel option must be read before ApplyPanelLayout uses it.
    m_details = ReadOption(Option::AffDetailProfil);
    ApplyPanelLayout();

    m_tree->clear();
    auto* root = new QTreeWidgetItem(m_tree, {kRoot});
    // Each item keeps a path made of the root caption, "/" and the name; the root keeps the bare
    // caption.
    root->setData(0, Qt::UserRole, kRoot);
    root->setIcon(0, ProgramIcon(Picture::Connections));
    for (const QString& name : std::as_const(m_profiles)) {
        auto* item = new QTreeWidgetItem(root, {name});
        item->setData(0, Qt::UserRole, kRoot + QLatin1Char('/') + name);
        item->setIcon(0, ProgramIcon(Picture::Profile));
    }
    root->setExpanded(true);
    // The count is the number of profile names passed in, duplicates included.
    m_count->setText(QStringLiteral("Total : %1 connexions(s)").arg(root->childCount()));

    QTreeWidgetItem* chosen = root;
    // When the selection matches the root or no child, the root stays chosen; with duplicate
    // names, the first match wins.
    if (root->text(0) != m_selection) {
        for (int i = 0; i < root->childCount(); ++i) {
            if (root->child(i)->text(0) == m_selection) {
                chosen = root->child(i);
                break;
            }
        }
    }
    m_tree->setCurrentItem(chosen);
    m_tree->scrollToItem(chosen);
    // The fields are filled here for the chosen item, whether or not setCurrentItem emitted
    // currentItemChanged.
    ShowDetails();
    QApplication::restoreOverrideCursor();
}

void ChangeProfilFrm::ShowDetails() {
    const QTreeWidgetItem* item = m_tree->currentItem();
    const QString name = item ? item->text(0) : QString();
    // With no item, or the root, every field is cleared.
    if (item && name != kRoot) {
        ConnectionProfile profile;
        profile.name = name;
        LoadProfile(profile);
        m_pan->setText(name);
        m_account->setText(AccountLabel(profile));
        // Shortens the destination to fit the width of its box.
        ShowCompactPath(m_destination, profile.destination, true);
        m_description->setPlainText(profile.description);
    } else {
        m_pan->clear();
        m_account->clear();
        m_destination->clear();
        // clear() leaves the tool tip, so it is reset separately.
        m_destination->setToolTip(QString());
        m_description->clear();
    }
    // The name line is empty exactly when no profile is selected, so OK follows it.
    m_ok->setEnabled(!m_pan->text().isEmpty());
}

void ChangeProfilFrm::ApplyPanelLayout() {
    m_detailsFrame->setVisible(m_details);
    if (m_details) {
        m_toggle->setToolTip(QStringLiteral("Masquer les paramètres de connexion"));
        m_toggle->setIcon(ProgramIcon(Picture::Hide));
        // The tree shrinks when the panel appears, so the current row is scrolled back into view.
        if (m_tree->currentItem())
            m_tree->scrollToItem(m_tree->currentItem());
    } else {
        m_toggle->setToolTip(QStringLiteral("Afficher les paramètres de connexion"));
        m_toggle->setIcon(ProgramIcon(Picture::Show));
    }
    // Gives the focus back to the tree, so the arrow keys keep working after the toggle is
    // clicked.
    m_tree->setFocus();
}

void ChangeProfilFrm::ToggleDetails() {
    m_details = !m_details;
    // Remembered in the options, so the next chooser opens the same way.
    WriteOption(Option::AffDetailProfil, m_details);
    ApplyPanelLayout();
    if (m_details)
        ShowDetails(); // the destination is shortened to the width it now has
}

void ChangeProfilFrm::Accept() {
    // With no current item, the preselected name stays as the selection.
    if (const QTreeWidgetItem* item = m_tree->currentItem())
        m_selection = item->text(0);
    // Set only here, so Tag() stays empty when the dialog is cancelled.
    m_tag = QStringLiteral("1");
    accept();
}

} // namespace kestrane
