// The send list of the main window: adding, completing, removing and ordering its files.
#include "profiles/ConnectionProfile.h"
#include "remote/RemoteNames.h"
#include "send/EnvoiFrm.h"
#include "send/SendListModel.h"
#include "send/SendListView.h"
#include "settings/Settings.h"
#include "text/PathHelpers.h"
#include "ui/MessageBox.h"
#include "ui_EnvoiFrm.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

namespace kestrane {

// Sets the interval of m_timer1, whose timeout completes files that SelectFichier added without
// their sizes.
void EnvoiFrm::SetCompletionInterval(int milliseconds) {
    m_timer1.setInterval(milliseconds);
}

// A file whose name holds a line break or a NUL could never be sent safely: its name would end
// the FTP command early. Such files are refused when they are added, with one message for all.
QStringList EnvoiFrm::WithoutUnsendableNames(const QStringList& paths) {
    // Each path becomes a FolderFile with no subfolder, so both overloads share one check and one
    // message, and the order of the accepted paths is kept.
    QList<FolderFile> files;
    files.reserve(paths.size());
    for (const QString& path : paths)
        files.append({path, {}});
    QStringList accepted;
    for (const FolderFile& file : WithoutUnsendableNames(files))
        accepted.append(file.localPath);
    return accepted;
}

// Both the file name and its subfolder are checked. A refused file is named with its subfolder,
// for example "docs/a\nb", so the person can find it.
QList<FolderFile> EnvoiFrm::WithoutUnsendableNames(const QList<FolderFile>& files) {
    QList<FolderFile> accepted;
    QStringList refused;
    accepted.reserve(files.size());
    for (const FolderFile& file : files) {
        // The folders it goes to are names in commands too.
        const QString name = LastComponent(file.localPath, LocalSeparator());
        if (IsCommandSafe(name) && IsCommandSafe(file.subfolder))
            accepted.append(file);
        else
            refused.append(VisibleName(
                file.subfolder.isEmpty() ? name : file.subfolder + QLatin1Char('/') + name));
    }
    if (refused.isEmpty())
        return accepted;
    // With 13 refused files, the first 10 are listed, followed by "et 3 autres". With one refused
    // file, the singular sentence is used.
    constexpr int kNamesShown = 10;
    QString names = QStringLiteral("« ") +
                    refused.mid(0, kNamesShown).join(QStringLiteral(" »\n« ")) +
                    QStringLiteral(" »");
    if (refused.size() > kNamesShown)
        names += QStringLiteral("\net %1 autres").arg(refused.size() - kNamesShown);
    CenteredMessageBox(
        this,
        (refused.size() == 1
             ? QStringLiteral("Ce fichier ne peut pas être envoyé : son nom contient "
                              "un retour à la ligne ou un caractère nul.\n\n")
             : QStringLiteral("Ces fichiers ne peuvent pas être envoyés : leur nom "
                              "contient un retour à la ligne ou un caractère "
                              "nul.\n\n")) +
            names,
        MsgStyle::kInformation, windowTitle());
    return accepted;
}

// Each deferred add stops and restarts the timer, so a burst of files is completed once, one
// interval after its last file.
void EnvoiFrm::SelectFichier(const QString& path, bool immediate) {
    m_timer1.stop();
    // For a refused name, the timer is restarted only for a deferred add when rows already wait.
    // An empty list has nothing to complete.
    if (WithoutUnsendableNames({path}).isEmpty()) {
        if (!immediate && m_model->rowCount() > 0)
            m_timer1.start();
        return;
    }
    m_lastFile = LongPathName(path);
    // A duplicate path, or a path whose long form comes back empty, adds nothing. For a deferred
    // add, the timer still restarts, so the rows already waiting get completed.
    if (m_model->Queue().Contains(m_lastFile) || m_lastFile.isEmpty()) {
        if (!immediate)
            m_timer1.start();
        return;
    }
    m_model->Add(m_lastFile);
    if (!immediate && m_sendState == SendState::Empty) {
        // The main button offers the send at once rather than "Fermer" while the size waits.
        m_sendState = SendState::Files;
        SetIdle(true);
    }
    if (immediate) {
        // The new row is always the last one, so its size is read at once, and only that row's
        // size.
        m_model->ReadSize(m_model->rowCount() - 1);
        UpdateTotals();
        m_sendState = SendState::Files;
        SetIdle(true);
    } else {
        m_timer1.start();
    }
}

// Reached through the timer. While a send runs, nothing is completed and the list is left as it
// is.
void EnvoiFrm::CompleteAdd() {
    m_timer1.stop();
    if (m_sendState == SendState::Sending)
        return;
    m_model->ReadAllSizes();
    UpdateTotals();
    // The state follows the row count, so an empty list after the sizes are read turns the main
    // button back to its empty meaning.
    m_sendState = m_model->rowCount() > 0 ? SendState::Files : SendState::Empty;
    SetIdle(true);
    if (m_options.Get(Option::AutoFtp) && m_sendState == SendState::Files)
        MainButtonClicked();
}

// Reads m_lastFile, which the caller sets first. A folder, a hidden file or an empty path each
// give the message and clear m_lastFile.
bool EnvoiFrm::CheckIsFile() {
    const QFileInfo info(m_lastFile);
    if (!m_lastFile.isEmpty() && info.isFile() && !info.isHidden())
        return true;
    CenteredMessageBox(this, QStringLiteral("Vous ne pouvez transférer que des fichiers !"),
                       MsgStyle::kInformation, windowTitle());
    m_lastFile.clear();
    return false;
}

// Dropping during a send changes nothing.
void EnvoiFrm::AddDroppedPaths(const QStringList& paths) {
    if (m_sendState == SendState::Sending)
        return;
    QStringList accepted;
    for (const QString& path : paths) {
        // Set for each path because CheckIsFile reads the member. A hidden folder falls through to
        // CheckIsFile and is refused with its message, and each refused path shows a message of
        // its own.
        m_lastFile = path;
        const QFileInfo info(path);
        if ((info.isDir() && !info.isHidden()) || CheckIsFile())
            accepted.append(path);
    }
    AddImmediately(accepted);
    // The send starts whenever the list holds rows, even if none of these paths was accepted.
    if (m_model->rowCount() > 0 && m_options.Get(Option::AutoFtp))
        MainButtonClicked();
}

// Adds files with their sizes at once, in one change of the list: thousands of files stay quick.
void EnvoiFrm::AddImmediately(const QStringList& paths) {
    // Files added a moment ago and still waiting for their size are completed with these.
    const bool waiting = m_timer1.isActive();
    // `waiting` is read before stop(), which would make the timer inactive. When the timer was
    // running, every row's size is read, so the pending rows are completed too. Otherwise only the
    // new rows from `before` onward are read.
    m_timer1.stop();
    QList<FolderFile> files;
    files.reserve(paths.size());
    for (const QString& path : paths) {
        if (QFileInfo(path).isDir())
            ExpandFolder(path, files);
        else
            files.append({path, {}});
    }
    QList<FolderFile> accepted;
    accepted.reserve(files.size());
    for (FolderFile& file : WithoutUnsendableNames(files)) {
        // m_lastFile ends as the last accepted file. PickFiles uses it afterwards to remember the
        // folder.
        m_lastFile = LongPathName(file.localPath);
        if (!m_lastFile.isEmpty())
            accepted.append({m_lastFile, file.subfolder});
    }
    const int before = m_model->rowCount();
    m_model->AddAll(accepted);
    if (waiting) {
        m_model->ReadAllSizes();
    } else {
        for (int row = before; row < m_model->rowCount(); ++row)
            m_model->ReadSize(row);
    }
    UpdateTotals();
    m_sendState = m_model->rowCount() > 0 ? SendState::Files : SendState::Empty;
    SetIdle(true);
}

// FilesBelow is asked for at most kMostFiles. A result larger than that is shown as "plus de 1 000
// 000" and cut to kMostFiles.
bool EnvoiFrm::ExpandFolder(const QString& folder, QList<FolderFile>& files) {
    constexpr int kMostFiles = 1'000'000; // far beyond any site; a bound on a runaway folder
    QList<FolderFile> below = FilesBelow(folder, kMostFiles);
    if (below.isEmpty())
        return false;
    const QLocale french(QLocale::French, QLocale::France);
    // The question is asked only above kFolderFilesAsked, so a folder of exactly 1000 files is
    // added without asking. The count uses French digit grouping. A "No" answer adds none of the
    // folder's files.
    if (below.size() > kFolderFilesAsked) {
        const QString count = below.size() > kMostFiles
                                  ? QStringLiteral("plus de %1").arg(french.toString(kMostFiles))
                                  : french.toString(below.size());
        if (below.size() > kMostFiles)
            below.resize(kMostFiles);
        const int answer = CenteredMessageBox(
            this,
            QStringLiteral("Le dossier « %1 » contient %2 fichiers.\n\nLes ajouter tous à la "
                           "liste des fichiers à envoyer ?")
                .arg(QDir::toNativeSeparators(folder), count),
            MsgStyle::kYesNo | MsgStyle::kQuestion, windowTitle());
        if (answer != MsgResult::kYes)
            return false;
    }
    files.append(below);
    return true;
}

void EnvoiFrm::ReceiveHandOver(const QStringList& paths) {
    // A later start also asks this window to come forward, even with nothing to add.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    // The window comes forward even during a send, but nothing is added then.
    if (m_sendState == SendState::Sending)
        return;
    // Only an existing file may reach the list; anything else is dropped without a word, as
    // the start that sent it has already ended.
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isHidden())
            continue;
        // A folder is added at once with its sizes. A file goes through the deferred path, so
        // several files handed over share one completion.
        if (info.isDir())
            AddImmediately({path});
        else if (info.isFile())
            SelectFichier(path, false);
    }
}

// The dialog opens at the stored upload folder, or at the home folder when none is stored or it no
// longer exists.
void EnvoiFrm::PickFolder() {
    QString folder = ReadFolderOption(FolderOption::Upload);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    QFileDialog dialog(this, QStringLiteral("Sélectionner un dossier à envoyer"), folder);
    dialog.setObjectName(QStringLiteral("PickFolderDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("OK"));
    if (RunModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString chosen = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
    AddImmediately({chosen});
    // The parent of the chosen folder is stored, so the next dialog opens beside it rather than
    // inside it.
    WriteFolderOption(FolderOption::Upload, ParentPath(chosen, LocalSeparator()));
    if (m_model->rowCount() > 0 && m_options.Get(Option::AutoFtp))
        MainButtonClicked();
}

void EnvoiFrm::PickFiles() {
    // Order of the starting folder: the folder of the last file added, then the stored upload
    // folder, then the documents folder, then the home folder.
    QString folder = ParentPath(m_lastFile, LocalSeparator());
    if (m_lastFile.isEmpty())
        folder = ReadFolderOption(FolderOption::Upload);
    if (folder.isEmpty())
        folder = DocumentsFolder();
    if (!QFileInfo(folder).isDir()) // no documents folder on this desktop
        folder = QDir::homePath();

    QFileDialog dialog(this, QStringLiteral("Sélectionner les fichiers à envoyer"), folder);
    dialog.setObjectName(QStringLiteral("PickFilesDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(QStringLiteral("Tous les fichiers (*)"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Sélectionner dans"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("OK"));
    dialog.setViewMode(QFileDialog::List);
    dialog.selectFile(QStringLiteral("*.*")); // shown as the name; every file is listed
    if (RunModal(&dialog) != QDialog::Accepted)
        return;
    const QStringList chosen = dialog.selectedFiles();
    AddImmediately(chosen);
    // The files picked at once all come from one folder.
    if (!m_lastFile.isEmpty())
        WriteFolderOption(FolderOption::Upload, ParentPath(m_lastFile, LocalSeparator()));
    if (m_model->rowCount() > 0 && m_options.Get(Option::AutoFtp))
        MainButtonClicked();
}

QList<int> EnvoiFrm::SelectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : m_ui->ListFtp->selectionModel()->selectedRows())
        rows.append(index.row());
    return rows;
}

// With exactly one selected row, that row is returned. With several, the current row is returned
// only if it is among them. Otherwise the result is -1.
int EnvoiFrm::CurrentRow() const {
    const QList<int> rows = SelectedRows();
    if (rows.size() == 1)
        return rows.first();
    const QModelIndex current = m_ui->ListFtp->currentIndex();
    return current.isValid() && m_ui->ListFtp->selectionModel()->isRowSelected(current.row())
               ? current.row()
               : -1;
}

void EnvoiFrm::SelectRow(int row) {
    const QModelIndex index = m_model->index(row, 0);
    // The new row replaces any earlier selection and becomes the current one, so CurrentRow and
    // UpdateListMenu see it next.
    m_ui->ListFtp->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                QItemSelectionModel::Rows);
    m_ui->ListFtp->scrollTo(index);
}

void EnvoiFrm::RemoveItems(bool sentOnly) {
    if (m_model->rowCount() == 0)
        return;
    // With `sentOnly`, the selection is ignored.
    if (sentOnly)
        m_model->RemoveSent();
    else
        m_model->RemoveRows(SelectedRows());
    UpdateTotals();
    m_sendState = m_model->rowCount() > 0 ? SendState::Files : SendState::Empty;
    SetIdle(true);
}

void EnvoiFrm::ConfirmClearList() {
    if (m_model->rowCount() == 0)
        return;
    const int answer = CenteredMessageBox(
        this, QStringLiteral("Voulez-vous effacer la liste des fichiers à envoyer ?"),
        MsgStyle::kOkCancel | MsgStyle::kQuestion, QStringLiteral("Effacer la liste des envois"));
    if (answer != MsgResult::kOk)
        return;
    // ClearList leaves SetIdle to its caller.
    ClearList();
    SetIdle(true);
}

void EnvoiFrm::ClearList() {
    m_model->Clear();
    UpdateTotals();
    m_sendState = SendState::Empty;
}

// MenuL3 and MenuL5 move the row up; MenuL4 and MenuL6 move it down. With 3 rows and row 2
// selected, only the up actions are enabled.
void EnvoiFrm::UpdateListMenu() {
    const int count = m_model->rowCount();
    const int selected = CurrentRow(); // 0-based, -1 for none
    const bool up = count > 1 && selected > 0;
    const bool down = count > 1 && selected >= 0 && selected < count - 1;
    m_actions[QStringLiteral("MenuL3")]->setEnabled(up);
    m_actions[QStringLiteral("MenuL5")]->setEnabled(up);
    m_actions[QStringLiteral("MenuL4")]->setEnabled(down);
    m_actions[QStringLiteral("MenuL6")]->setEnabled(down);
}

void EnvoiFrm::MoveItem(int mode) {
    const int count = m_model->rowCount();
    const int selected = CurrentRow();
    if (count < 2 || selected < 0)
        return;
    int target = selected;
    // Mode 0 moves one row up, 1 one row down, 2 to the top, and any other value to the bottom.
    // With 4 rows, row 3 selected and mode 1, the target is 4, which is out of range, so nothing
    // moves.
    switch (mode) {
    case 0:
        target = selected - 1;
        break;
    case 1:
        target = selected + 1;
        break;
    case 2:
        target = 0;
        break;
    default:
        target = count - 1;
        break;
    }
    if (target < 0 || target >= count)
        return;
    m_model->Move(selected, target);
    SelectRow(target);
}

void EnvoiFrm::UpdateTotals() {
    // The totals line is built from the row count, the total size in the queue and m_debitStd.
    m_ui->PanListFtp->setText(
        TotalsText(m_model->rowCount(), m_model->Queue().TotalSize(), m_debitStd));
}

} // namespace kestrane
