/*
 * Edits a local working copy of a site's text file and sends it back to the site. LectureFichier
 * reads the copy, decodes it through ReadEditableText and fills the box. Save writes the typed
 * text back in the file's own format, replaces the local file whole, then hands it to UpLoadFrm,
 * and reports whether the send went through. m_original holds the bytes last known to be on the
 * site, so a save without edits sends them unchanged. reject asks before dropping typed text, and
 * done stores the window placement on every close.
 */
#include "transfer/EditFrm.h"

#include "settings/AtomicFile.h"
#include "settings/WindowPlacement.h"
#include "settings/WindowPlacementUi.h"
#include "text/Formatting.h"
#include "transfer/UpLoadFrm.h"
#include "ui/MessageBox.h"
#include "ui_EditFrm.h"

#include <QFile>
#include <QTextBlock>

namespace kestrane {

namespace {

const QString kPlacementSection = QStringLiteral("Prm_EditerTxt");
constexpr int kMinimumTwips = 5000;
// Beyond this a working copy is not opened: the editor is for pages and scripts, and a text
// box takes seconds and hundreds of megabytes for a few tens of them.
constexpr qint64 kMaxEditableBytes = qint64(4) * 1024 * 1024;

// The text as typed: the lines joined by "\n", each as the box holds it (its plain text would
// turn some characters into line breaks or blanks).
QString TypedText(const QPlainTextEdit* edit) {
    // Lines "a" and "b" give "a\nb": a separator goes only before each block after the first, so
    // the text never ends in a new line added here.
    QString text;
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
        if (block != edit->document()->begin())
            text += QLatin1Char('\n');
        text += block.text();
    }
    return text;
}

} // namespace

EditFrm::EditFrm(InternetSession& internet, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<::Ui::EditFrm>()), m_internet(internet) {
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    // The minimum size is kMinimumTwips converted by kTwipsPerPixel, the same in both directions.
    setMinimumSize(kMinimumTwips / kTwipsPerPixel, kMinimumTwips / kTwipsPerPixel);
    m_ui->EditTxt->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The checkbox switches between wrapping at the box's width and no wrapping at all.
    connect(m_ui->RetourAutoChk, &QCheckBox::toggled, this, [this](bool on) {
        m_ui->EditTxt->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    });
    // The first button saves and closes, but only once the send has gone through.
    connect(m_ui->Bouton0, &QPushButton::clicked, this, [this] {
        Save([this](bool sent) {
            if (sent)
                accept(); // otherwise the text stays, for another try
        });
    });
    connect(m_ui->Bouton1, &QPushButton::clicked, this, &EditFrm::reject);
    // The third button saves and keeps the window open, giving the focus back to the text whatever
    // the result.
    connect(m_ui->Bouton2, &QPushButton::clicked, this,
            [this] { Save([this](bool) { m_ui->EditTxt->setFocus(); }); });
    RestoreWindowPlacement(kPlacementSection, this);
}

EditFrm::~EditFrm() = default;

bool EditFrm::LectureFichier(const QString& localPath, const QString& remotePath) {
    // m_saved starts false for each file and is set by any save attempt.
    m_saved = false;
    m_localPath = localPath;
    m_remotePath = remotePath;
    setWindowTitle(QStringLiteral("Editer: ") + remotePath);
    const auto refuse = [&](const QString& why) {
        CenteredMessageBox(
            this,
            QStringLiteral("Impossible d'éditer le fichier « %1 » :\n%2").arg(remotePath, why),
            MsgStyle::kExclamation, QStringLiteral("Editer le fichier"));
        return false;
    };
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(file.errorString());
    // A 5 MB file is over the 4194304-byte limit and is refused; the message gives its size and
    // the limit in whole megabytes, 4.
    if (file.size() > kMaxEditableBytes)
        return refuse(QStringLiteral("il fait %1 ; l'éditeur ouvre les fichiers jusqu'à %2 Mo. "
                                     "Téléchargez-le pour le modifier avec un autre programme.")
                          .arg(FormatSize(file.size()))
                          .arg(kMaxEditableBytes / (1024 * 1024)));
    // The bytes read are kept, so a save without edits writes back exactly what was read.
    m_original = file.readAll();
    QString why;
    std::optional<EditableText> text = ReadEditableText(m_original, &why);
    if (!text)
        return refuse(why);
    m_text = std::move(*text);
    m_ui->EditTxt->setPlainText(m_text.text);
    // Filling the box is not an edit; without this, closing at once would ask to save.
    m_ui->EditTxt->document()->setModified(false);
    return true;
}

void EditFrm::Save(std::function<void(bool sent)> sent) {
    // m_saved is set before the write, so it also marks attempts that failed.
    m_saved = true;
    if (!WriteWorkingCopy()) {
        sent(false);
        return;
    }
    UpLoadFrm::Start(
        this, m_internet, UpLoadFrm::Mode::Send, m_remotePath, m_localPath,
        [this, sent = std::move(sent)](const QString& result) {
            // An empty result means the send failed; the transfer window has already told the
            // person, and the text stays marked as modified.
            if (!result.isEmpty()) {
                // The bytes just sent become the known site content, so a later save without edits
                // sends them again unchanged.
                m_original = m_written;
                m_ui->EditTxt->document()->setModified(false);
            }
            sent(!result.isEmpty()); // a failure was told by the transfer window
        },
        m_record);
}

bool EditFrm::WriteWorkingCopy() {
    // Without edits the original bytes go out as read, keeping the file's encoding and line
    // endings.
    QByteArray bytes = m_original;
    if (m_ui->EditTxt->document()->isModified()) {
        const QString text = TypedText(m_ui->EditTxt);
        std::optional<QByteArray> encoded = WriteEditableText(text, m_text);
        if (!encoded) {
            // Refusing UTF-8 writes nothing, and the caller's callback gets false.
            if (CenteredMessageBox(this,
                                   QStringLiteral("Le texte contient des caractères que le codage "
                                                  "du fichier (Windows-1252) ne peut pas "
                                                  "enregistrer.\n\nVoulez-vous enregistrer le "
                                                  "fichier en UTF-8 ?"),
                                   MsgStyle::kOkCancel | MsgStyle::kQuestion,
                                   windowTitle()) != MsgResult::kOk)
                return false;
            // The encoding stays UTF-8 for this save and every later one in this window.
            m_text.format.encoding = TextFileFormat::Encoding::Utf8;
            encoded = WriteEditableText(text, m_text);
        }
        bytes = *encoded;
    }
    QString why;
    // The local file is replaced only when the encoding succeeded; a failure here stops the save
    // before any upload.
    if (!ReplaceFileWhole(m_localPath, bytes, &why)) {
        CenteredMessageBox(this,
                           QStringLiteral("Impossible d'enregistrer le fichier « %1 » :\n%2")
                               .arg(m_localPath, why),
                           MsgStyle::kExclamation, windowTitle());
        return false;
    }
    // m_written keeps the bytes on disk until the send confirms them.
    m_written = bytes;
    return true;
}

void EditFrm::reject() {
    // The close box, Esc and "Annuler": typed text is not thrown away without asking.
    if (!m_ui->EditTxt->document()->isModified()) {
        QDialog::reject();
        return;
    }
    const int answer =
        CenteredMessageBox(this, QStringLiteral("Enregistrer les modifications ?"),
                           MsgStyle::kYesNoCancel | MsgStyle::kQuestion, windowTitle());
    // Cancel, or any other answer, leaves the window open; Yes closes only once the save has been
    // sent.
    if (answer == MsgResult::kNo)
        QDialog::reject();
    else if (answer == MsgResult::kYes)
        Save([this](bool sent) {
            if (sent)
                accept();
        });
}

void EditFrm::done(int result) {
    // accept and reject both end here, so the placement is saved however the window closes.
    SaveWindowPlacement(kPlacementSection, this);
    QDialog::done(result);
}

} // namespace kestrane
