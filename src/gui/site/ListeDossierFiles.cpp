// The site browser's file commands: delete, rename, move, copy the public addresses, download,
// view, edit, define the folder as the subdomain, publish an index page, and the statistics.
#include "journal/ActivityLog.h"
#include "profiles/ProfileStore.h"
#include "remote/FtpControl.h"
#include "remote/InternetSession.h"
#include "remote/RemoteNames.h"
#include "settings/Options.h"
#include "settings/Settings.h"
#include "settings/Shell.h"
#include "site/ChangeDossierFrm.h"
#include "site/FileActions.h"
#include "site/FileListModel.h"
#include "site/IndexPage.h"
#include "site/ListeDossier.h"
#include "site/SiteChanges.h"
#include "site/SiteTreeModel.h"
#include "site/StatSite.h"
#include "text/Formatting.h"
#include "text/PathHelpers.h"
#include "transfer/EditFrm.h"
#include "transfer/TelechargeFrm.h"
#include "transfer/UpLoadFrm.h"
#include "ui/MessageBox.h"
#include "ui/NewDossierFrm.h"
#include "ui/WindowLife.h"
#include "ui_ListeDossier.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QInputDialog>

namespace kestrane {

namespace {

// Acts on the files selected in the site browser's file list; each command first checks the
// selection and asks its questions through centered message boxes. Changes to the server go
// through RunChange, with a work lambda that captures the folder, names and ChangeContext() by
// value when the command starts. A completion lambda then refreshes the list with FillFileList and
// reports what the server refused. Downloading, viewing, editing and publishing an index page go
// through TelechargeFrm, UpLoadFrm and EditFrm windows, whose callbacks record the action with
// Journal. Defining a subdomain rewrites the connection profile and restarts the browser through
// Open.
const QString kDeleteTitle = QStringLiteral("Suppression des fichiers");
const QString kRenameTitle = QStringLiteral("Renommer un fichier");
const QString kCopyTitle = QStringLiteral("Copier l'adresse publique dans le presse-papiers");
const QString kDownloadTitle = QStringLiteral("Télécharger un fichier");
const QString kPublicTitle = QStringLiteral("Téléchargement publique du fichier");
const QString kViewTitle = QStringLiteral("Visualiser le fichier");
const QString kEditTitle = QStringLiteral("Editer le fichier");
const QString kSubdomainTitle = QStringLiteral("Définir comme Sous-Domaine");
const QString kIndexTitle = QStringLiteral("Générer une page d'index");
const QString kMoveTitle = QStringLiteral("Déplacement des fichiers");
const QString kNoneSelected = QStringLiteral("Vous n'avez sélectionné aucun fichier !");
const QString kCannotRename = QStringLiteral(
    "Impossible de renommer ce fichier, il doit déjà exister ou le nom est incorrect !");
const QString kNoPublicAddress = QStringLiteral(
    "Vous n'avez pas précisé \"Adresse publique du serveur\" dans le profil de connexion !");

// "le fichier sélectionné" or "les 3 fichiers sélectionnés".
QString WhatIsSelected(qsizetype count) {
    // With a count of 3 this gives the plural form with the number in it. Both callers below
    // return on an empty list first, so the count is at least 1 there.
    return count == 1 ? QStringLiteral("le fichier sélectionné")
                      : QStringLiteral("les %1 fichiers sélectionnés").arg(count);
}

} // namespace

// Row numbers from the view index m_fileModel->Rows() directly, so the view's rows must be in the
// same order as the model's.
QStringList ListeDossier::SelectedNames() const {
    QList<int> rows;
    for (const QModelIndex& index : m_ui->ListFich->selectionModel()->selectedRows())
        rows.append(index.row());
    // Sorting makes the names follow the list's order rather than the order in which the rows were
    // selected.
    std::sort(rows.begin(), rows.end());
    QStringList names;
    for (const int row : std::as_const(rows))
        names.append(m_fileModel->Rows().at(row).name);
    return names;
}

// Returns the row of the one selected file, or -1 after telling the person why: noneMessage when
// nothing is selected, manyMessage for two or more. Every caller returns when the result is below
// 0.
int ListeDossier::SingleSelectedRow(const QString& noneMessage, const QString& manyMessage,
                                    const QString& title) {
    const int count = SelectedFileCount();
    if (count != 1) {
        CenteredMessageBox(this, count == 0 ? noneMessage : manyMessage, MsgStyle::kInformation,
                           title);
        return -1;
    }
    // Exactly one file is counted here, so the first selected row is that file.
    return m_ui->ListFich->selectionModel()->selectedRows().first().row();
}

QString ListeDossier::RemotePathOf(const QString& name) const {
    // With m_dossier "/www/img" and name "a.png" this gives "/www/img/a.png". With the empty
    // top-folder path of an ordinary account, it gives "/a.png".
    return m_dossier + QLatin1Char('/') + name;
}

void ListeDossier::DeleteFiles() {
    const QStringList names = SelectedNames();
    if (names.isEmpty()) {
        CenteredMessageBox(this, kNoneSelected, MsgStyle::kInformation, kDeleteTitle);
        return;
    }
    // Any answer other than OK leaves the files untouched.
    if (CenteredMessageBox(this,
                           QStringLiteral("Voulez-vous supprimer ") + WhatIsSelected(names.size()) +
                               QStringLiteral(" ?"),
                           MsgStyle::kOkCancel | MsgStyle::kQuestion,
                           kDeleteTitle) != MsgResult::kOk)
        return;
    ShowStatus(kDeleteTitle + QStringLiteral(" ..."));
    // The work lambda always returns an empty RemoteResult, so kestrane::DeleteFiles reports the
    // result for each file through outcome instead. The completion therefore reads job.Outcome()
    // and ignores the result.
    RunChange(
        [context = ChangeContext(), folder = m_dossier, names](RemoteSession& session, SiteTree&,
                                                               SiteChangeOutcome& outcome) {
            outcome = kestrane::DeleteFiles(session, context, folder, names);
            return RemoteResult{};
        },
        [this](SiteChangeJob& job, const RemoteResult&) {
            // The list is refilled whatever happened, because some files may be gone even when
            // others were refused.
            FillFileList();
            TellRefusals(job, QStringLiteral("supprimé"), kDeleteTitle);
        });
}

void ListeDossier::TellRefusals(const SiteChangeJob& job, const QString& participle,
                                const QString& title) {
    // An empty summary means nothing was refused, so no box appears. Otherwise the box also
    // carries the job's transcript text.
    const QString summary = job.Outcome().Summary(participle);
    if (!summary.isEmpty())
        CenteredMessageBox(this, summary, MsgStyle::kExclamation, title, job.TranscriptText());
}

void ListeDossier::RenameFile() {
    const int row = SingleSelectedRow(
        QStringLiteral("Vous devez sélectionner un fichier à renommer !"),
        QStringLiteral("Vous ne devez sélectionner qu'un seul fichier à renommer !"), kRenameTitle);
    if (row < 0)
        return;
    const QString name = m_fileModel->Rows().at(row).name;
    ShowStatus(kRenameTitle);
    const QString newName =
        NewDossierFrm::AskName(this, kRenameTitle, QStringLiteral("Nom du fichier"), name);
    // Cancelling leaves the name empty. A name equal to the old one once both go through
    // TrimBlanks is not sent. AcceptableName shows its own refusal, so each of these cases only
    // clears the status.
    if (newName.isEmpty() || TrimBlanks(newName) == TrimBlanks(name) ||
        !AcceptableName(newName, kCannotRename, kRenameTitle)) {
        ShowStatus(QString());
        return;
    }
    ShowStatus(QStringLiteral("Modification du nom du fichier ..."));
    RunChange(
        [context = ChangeContext(), folder = m_dossier, name,
         newName](RemoteSession& session, SiteTree&, SiteChangeOutcome&) {
            // Here the rename's RemoteResult is the job's result, and the completion tests it with
            // Ok().
            return kestrane::RenameFile(session, context, folder, name, newName);
        },
        [this](SiteChangeJob& job, const RemoteResult& result) {
            if (!result.Ok())
                CenteredMessageBox(this, kCannotRename + QStringLiteral("\n\n") + result.message,
                                   MsgStyle::kInformation, kRenameTitle, job.TranscriptText());
            // Refilled even after a refusal, so the list shows what the server really holds.
            FillFileList();
        });
}

void ListeDossier::MoveFiles() {
    const QStringList names = SelectedNames();
    if (names.isEmpty()) {
        CenteredMessageBox(this, kNoneSelected, MsgStyle::kInformation, kMoveTitle);
        return;
    }
    ChangeDossierFrm chooser(m_context.profile, m_context.accountLabel, this);
    // The chooser shows the current tree, with the current folder preselected.
    chooser.SetTree(m_treeModel->Tree(), m_base);
    chooser.SetSelection(m_dossier);
    chooser.exec();
    // A Tag() other than "1" means the chooser was closed without choosing, and the move ends.
    if (chooser.Tag() != QLatin1String("1"))
        return;
    // The top folder of an ordinary account is the empty path: a destination like any other.
    const QString destination = m_base.BasePath() + chooser.Selection();
    // Moving files into the folder they are already in would do nothing.
    if (destination == m_dossier)
        return;
    if (CenteredMessageBox(this,
                           QStringLiteral("Voulez-vous déplacer ") + WhatIsSelected(names.size()) +
                               QStringLiteral(" ?"),
                           MsgStyle::kOkCancel | MsgStyle::kQuestion, kMoveTitle) != MsgResult::kOk)
        return;
    // Files of the same names at the destination would be replaced: the person says so first.
    ShowStatus(kMoveTitle + QStringLiteral(" ..."));
    // The destination is listed before anything moves, so that the files it already holds can be
    // compared with the names being moved. The empty top-folder path is asked for as "/".
    ListJob* look =
        m_control.FolderContents(destination.isEmpty() ? QStringLiteral("/") : destination, this);
    // A copy is taken so that the callback uses the folder of the command, even if the browser
    // shows another folder by the time the listing ends.
    const QString folder = m_dossier;
    WhenJobEnds(
        look, this, [this, folder, destination, names](ListJob& listed, const RemoteResult&) {
            QStringList there;
            for (const RemoteEntry& entry : listed.Entries()) {
                // Only files count as clashes. A folder sharing a selected file's name is not
                // listed.
                if (!entry.IsFolder() && names.contains(entry.name))
                    there.append(entry.name);
            }
            QStringList moving = names;
            if (!there.isEmpty()) {
                // A single clash names both full paths; with several, the two folders are named
                // and the clashing names follow, one per line.
                QString question =
                    there.size() == 1
                        ? QStringLiteral("Le fichier « %1 » remplacera le fichier « %2 » "
                                         "déjà présent.")
                              .arg(folder + QLatin1Char('/') + there[0],
                                   destination + QLatin1Char('/') + there[0])
                        : QStringLiteral("Ces fichiers de « %1 » remplaceront ceux du "
                                         "même nom déjà présents dans « %2 » :\n")
                                  .arg(ShownFolder(folder), ShownFolder(destination)) +
                              there.join(QLatin1Char('\n'));
                question += QStringLiteral("\n\nOui : les remplacer. Non : ne déplacer que les "
                                           "autres fichiers.");
                // Yes moves every selected file, No drops the clashing names from moving, and
                // Cancel ends the move. For example, moving a, b and c with b already there, and
                // answering No, moves only a and c.
                const int answer = CenteredMessageBox(
                    this, question, MsgStyle::kYesNoCancel | MsgStyle::kQuestion, kMoveTitle);
                if (answer == MsgResult::kCancel) {
                    ShowStatus(QString());
                    return;
                }
                if (answer == MsgResult::kNo) {
                    for (const QString& name : std::as_const(there))
                        moving.removeAll(name);
                }
            }
            // Reached when every selected file clashed and the answer was No.
            if (moving.isEmpty()) {
                ShowStatus(QString());
                return;
            }
            RunChange(
                [this, context = ChangeContext(), folder, destination,
                 moving](RemoteSession& session, SiteTree&, SiteChangeOutcome& outcome) {
                    // The progress callback queues ShowStatus onto the window's event loop through
                    // invokeMethod, instead of calling it directly from inside the job.
                    outcome = kestrane::MoveFiles(
                        session, context, folder, destination, moving,
                        [this](const QString& source, const QString& target) {
                            // The window outlives the job (closing it waits for the job first).
                            QMetaObject::invokeMethod(
                                this,
                                [this, source, target] {
                                    ShowStatus(kMoveTitle + QStringLiteral(" ... ") + source +
                                               QStringLiteral(" -> ") + target);
                                },
                                Qt::QueuedConnection);
                        });
                    // As in DeleteFiles, the result for each file travels in outcome, not in this
                    // empty result.
                    return RemoteResult{};
                },
                [this](SiteChangeJob& job, const RemoteResult&) {
                    FillFileList();
                    TellRefusals(job, QStringLiteral("déplacé"), kMoveTitle);
                });
        });
}

void ListeDossier::CopyPublicAddresses() {
    const QStringList names = SelectedNames();
    if (names.isEmpty()) {
        CenteredMessageBox(this, QStringLiteral("Vous devez sélectionner un fichier !"),
                           MsgStyle::kInformation, kCopyTitle);
        return;
    }
    // Public addresses are built on the profile's publicAddress, so without one there is nothing
    // to copy.
    if (!HasPublicAddress(m_context.profile.publicAddress)) {
        CenteredMessageBox(this, kNoPublicAddress, MsgStyle::kInformation, kCopyTitle);
        return;
    }
    // The folder is given relative to the base path. AddressesToCopy returns two texts: the one
    // put on the clipboard and the one shown in the box.
    const AddressCopy copy = AddressesToCopy(m_context.profile.publicAddress,
                                             RelativeFolder(m_dossier, m_base.BasePath()), names);
    // The clipboard is cleared before the new text is set.
    QGuiApplication::clipboard()->clear();
    QGuiApplication::clipboard()->setText(copy.clipboard);
    CenteredMessageBox(this,
                       QStringLiteral("L'adresse suivante est copiée dans le presse-papiers :\n") +
                           copy.shown,
                       MsgStyle::kInformation, kCopyTitle);
}

void ListeDossier::PublicDownload() {
    const int row = SingleSelectedRow(
        QStringLiteral("Vous devez sélectionner un fichier !"),
        QStringLiteral("Vous ne devez sélectionner qu'un seul fichier !"), kPublicTitle);
    if (row < 0)
        return;
    // A reference to the profile's field, so the check and the address built below read the same
    // value.
    const QString& publique = m_context.profile.publicAddress;
    if (!HasPublicAddress(publique)) {
        CenteredMessageBox(this, kNoPublicAddress, MsgStyle::kInformation, kPublicTitle);
        return;
    }
    // The desktop's web browser fetches it, as any visitor would.
    OpenDocument(EncodedPublicAddress(publique, RelativeFolder(m_dossier, m_base.BasePath()),
                                      m_fileModel->Rows().at(row).name));
}

void ListeDossier::DownloadFile() {
    const int row = SingleSelectedRow(
        QStringLiteral("Vous devez sélectionner un fichier à télécharger !"),
        QStringLiteral("Vous ne devez sélectionner qu'un seul fichier à télécharger !"),
        kDownloadTitle);
    if (row < 0)
        return;
    const QString name = m_fileModel->Rows().at(row).name;
    // The window is parented to the browser and opened with OpenWindow. It fetches the file's full
    // remote path.
    auto* window = new TelechargeFrm(m_internet, RemotePathOf(name), this);
    // The record callback receives the local path chosen for the download and logs it with the
    // folder and file name captured here.
    window->SetRecord([context = ChangeContext(), folder = m_dossier, name](const QString& local) {
        Journal(context, {folder, QString::fromUtf16(SiteAction::kDownloadFile), name, local});
    });
    OpenWindow(window, this);
}

void ListeDossier::ViewFile() {
    const int row = SingleSelectedRow(
        QStringLiteral("Vous devez sélectionner un fichier à visualiser !"),
        QStringLiteral("Vous ne devez sélectionner qu'un seul fichier à visualiser !"), kViewTitle);
    if (row < 0)
        return;
    // The file is received with an empty local path argument. The callback gets the local path,
    // and that path is empty when nothing was received, in which case nothing is opened.
    UpLoadFrm::Start(
        this, m_internet, UpLoadFrm::Mode::Receive, RemotePathOf(m_fileModel->Rows().at(row).name),
        QString(), [this](const QString& local) {
            // A result under 32 from OpenMaximized is reported as a file with no associated
            // program.
            if (!local.isEmpty() && OpenMaximized(local) < 32)
                CenteredMessageBox(this,
                                   QStringLiteral("Ce fichier n'est associé à aucun programme !"),
                                   MsgStyle::kInformation, kViewTitle);
        });
}

void ListeDossier::EditFile() {
    const int row = SingleSelectedRow(
        QStringLiteral("Vous devez sélectionner un fichier à éditer !"),
        QStringLiteral("Vous ne devez sélectionner qu'un seul fichier à éditer !"), kEditTitle);
    if (row < 0)
        return;
    const QString name = m_fileModel->Rows().at(row).name;
    // Only names accepted by IsEditableText go on to the editor.
    if (!IsEditableText(name)) {
        CenteredMessageBox(this, QStringLiteral("Vous ne pouvez éditer que des fichiers textes !"),
                           MsgStyle::kInformation, kEditTitle);
        return;
    }
    const QString remote = RemotePathOf(name);
    // The file is first received locally, then the editor opens on that local copy, with the
    // remote path kept for saving.
    UpLoadFrm::Start(this, m_internet, UpLoadFrm::Mode::Receive, remote, QString(),
                     [this, remote, row](const QString& local) {
                         // An empty path means the download did not complete, so no editor opens.
                         if (local.isEmpty())
                             return;
                         // Edited as long as the person likes, the browser waiting under it.
                         auto* editor = new EditFrm(m_internet, this);
                         // The editor was never shown when reading fails, so it is deleted here
                         // rather than by a window close.
                         if (!editor->LectureFichier(local, remote)) {
                             delete editor;
                             return;
                         }
                         // The journal's file name is taken from the remote path's last component,
                         // not from the list row, which may have changed by the time of saving.
                         editor->SetRecord([context = ChangeContext(), folder = m_dossier,
                                            name = LastComponent(remote, QLatin1Char('/'))] {
                             Journal(context, {folder, QString::fromUtf16(SiteAction::kEditFile),
                                               name, QString()});
                         });
                         // After a save, the row captured when the edit began is stored in
                         // m_reselectRow and the list is refilled, so it reflects the new size and
                         // date.
                         OpenWindow<EditFrm>(editor, this, [this, row](EditFrm& window, int) {
                             if (window.Saved()) {
                                 m_reselectRow = row;
                                 FillFileList();
                             }
                         });
                     });
}

void ListeDossier::DefineSubdomain() {
    // A node of 0 or below is the top folder, the same test NotTheTopFolder makes.
    if (SelectedNode() <= 0) {
        CenteredMessageBox(this, QStringLiteral("Ce dossier est déjà un domaine !"),
                           MsgStyle::kInformation, kSubdomainTitle);
        return;
    }
    // The subdomain is the folder's path below the account's home folder.
    const QString name = m_dossier.mid(m_base.homePath.size() + 1);
    // With homePath "/home/acct" and m_dossier "/home/acct/blog/photos", the +1 skips the
    // separating slash and name is "blog/photos".
    if (CenteredMessageBox(this,
                           QStringLiteral("Voulez-vous définir le dossier '") + name +
                               QStringLiteral("' comme sous-domaine ?"),
                           MsgStyle::kOkCancel | MsgStyle::kQuestion,
                           kSubdomainTitle) != MsgResult::kOk)
        return;
    // The profile is edited in place, inside m_context.
    ConnectionProfile& profile = m_context.profile;
    profile.subdomain = name;
    // The send destination is relative to the base path, which changes with the subdomain, so the
    // old value would point elsewhere.
    profile.destination.clear();
    // A subdomain has its own host: the addresses copied from here on must use it.
    QInputDialog ask(this);
    ask.setObjectName(QStringLiteral("AdressePubliqueDlg"));
    ask.setWindowTitle(kSubdomainTitle);
    // The example address uses only the last component of the subdomain: "photos" for
    // "blog/photos".
    ask.setLabelText(QStringLiteral("Le sous-domaine a sa propre adresse publique (par exemple "
                                    "http://%1.exemple.fr) : les adresses copiées l'utiliseront.")
                         .arg(LastComponent(name, QLatin1Char('/'))));
    ask.setTextValue(profile.publicAddress);
    ask.setOkButtonText(QStringLiteral("OK"));
    ask.setCancelButtonText(QStringLiteral("Garder l'adresse actuelle"));
    // Only accepted text, passed through TidyPublicAddress, replaces the address. The cancel
    // button keeps the current one.
    if (ask.exec() == QDialog::Accepted)
        profile.publicAddress = TidyPublicAddress(ask.textValue());
    // The profile is stored, then the label, the cleared destination and the profileChanged
    // callback follow from it.
    StoreSiteFolder(profile);
    m_context.accountLabel = AccountLabel(profile);
    m_context.destination.clear();
    if (m_context.profileChanged)
        m_context.profileChanged(profile);
    // The browser starts again from the new top folder.
    m_base.subdomain = name;
    // The tree and the file list are emptied before Open, so nothing from the old top folder
    // remains on show while it reloads.
    m_treeModel->SetTree(SiteTree());
    m_fileModel->SetRows({});
    Open();
}

void ListeDossier::MakeIndexPage() {
    // A copy, so removing private files below changes the page's list and not the model.
    QList<FileRow> rows = m_fileModel->Rows();
    // "INDEX.HTML" and "index.html" both count as the index page.
    const auto isIndex = [](const QString& name) {
        return name.compare(QLatin1String("index.html"), Qt::CaseInsensitive) == 0;
    };
    if (rows.isEmpty()) {
        CenteredMessageBox(this, QStringLiteral("Il n'y a aucun fichier dans ce dossier !"),
                           MsgStyle::kInformation, kIndexTitle);
        return;
    }
    // A folder holding only its index page would give a page that lists nothing else.
    if (rows.size() == 1 && isIndex(rows.first().name)) {
        CenteredMessageBox(this,
                           QStringLiteral("Il n'y a qu'un fichier 'index.html' dans ce dossier !"),
                           MsgStyle::kInformation, kIndexTitle);
        return;
    }
    // Hidden files and the server's scripts go in the page only when the person says so.
    QStringList private_;
    for (const FileRow& row : std::as_const(rows)) {
        if (IsPrivateToTheServer(row.name))
            private_.append(row.name);
    }
    if (!private_.isEmpty()) {
        // At most five names are quoted. With seven private files, the first five are shown
        // followed by "…".
        const QString names = private_.mid(0, 5).join(QStringLiteral(", ")) +
                              (private_.size() > 5 ? QStringLiteral("…") : QString());
        // The second button is the default, and any answer other than Yes removes the private
        // files from the page.
        if (CenteredMessageBox(this,
                               QStringLiteral("Ce dossier contient %1 fichier(s) cachés ou "
                                              "réservés au serveur (%2).\n\nLes mettre aussi dans "
                                              "la page, visibles de tous ?")
                                   .arg(private_.size())
                                   .arg(names),
                               MsgStyle::kYesNo | MsgStyle::kQuestion | MsgStyle::kDefaultButton2,
                               kIndexTitle) != MsgResult::kYes)
            rows.removeIf([](const FileRow& row) { return IsPrivateToTheServer(row.name); });
    }
    // The question names what the page replaces, and what it will list.
    const QString remote = m_dossier + QStringLiteral("/index.html");
    const FolderEntry* existing = nullptr;
    // The existing page is looked for in m_contents, among entries whose kind is 0, with the same
    // case-insensitive name test. The last match wins.
    for (const FolderEntry& entry : std::as_const(m_contents)) {
        if (entry.kind == 0 && isIndex(entry.name))
            existing = &entry;
    }
    QString question =
        QStringLiteral("Voulez-vous générer une page d'index (index.html) pour ce dossier ?");
    // The active filter's label is read from the button named "SelOpt" plus the filter number,
    // with the '&' mnemonic marks removed. An empty label is used when no such button exists.
    if (m_filter != 0) {
        auto* filter = findChild<QAbstractButton*>(QStringLiteral("SelOpt%1").arg(m_filter));
        question += QStringLiteral("\n\nLe filtre « %1 » est actif : la page ne listera que les "
                                   "fichiers qu'il montre.")
                        .arg(filter ? filter->text().remove(QLatin1Char('&')) : QString());
    }
    // The description gives the remote path, its size through FormatKo, and its date only when
    // valid. It also notes when the folder is the base path, which makes the page the site's home
    // page.
    if (existing) {
        question +=
            QStringLiteral("\n\nElle remplacera le fichier « %1 » (%2%3)%4. Une copie "
                           "de celui-ci sera gardée sur cet ordinateur.")
                .arg(remote, FormatKo(existing->size),
                     existing->date.isValid()
                         ? QStringLiteral(", du ") +
                               existing->date.toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                         : QString(),
                     m_dossier == m_base.BasePath() ? QStringLiteral(", la page d'accueil du site")
                                                    : QString());
    }
    // When a page would be replaced, Cancel becomes the default button.
    if (CenteredMessageBox(this, question,
                           MsgStyle::kOkCancel | MsgStyle::kQuestion |
                               (existing ? MsgStyle::kDefaultButton2 : 0),
                           kIndexTitle) != MsgResult::kOk)
        return;
    IndexPageInput input;
    // Sizes are formatted here with FormatKo; names and dates pass as they are.
    for (const FileRow& row : std::as_const(rows))
        input.rows.append({row.name, FormatKo(row.size), row.date});
    input.folderPath = m_dossier;
    input.basePath = m_base.BasePath();
    input.publique = m_context.profile.publicAddress;
    input.fullAddress = m_context.profile.fullPaths;
    input.imageBase = ReadTextOption(TextOption::IndexImageBase);
    input.creditAddress = ReadTextOption(TextOption::ProgramWebAddress);
    // With no page to replace, publishing starts at once with no copy path.
    if (!existing) {
        PublishIndexPage(input, QString());
        return;
    }
    // The page replaced is first kept here: on the server a copy would be public.
    const QString copy = ReplacedPageCopyPath(m_context.accountLabel, remote);
    // The existing page is received into the copy path first. Publishing starts only when that
    // returns a path, so a failed copy leaves the old page in place.
    UpLoadFrm::Start(this, m_internet, UpLoadFrm::Mode::Receive, remote, copy,
                     [this, input, copy](const QString& received) {
                         if (!received.isEmpty())
                             PublishIndexPage(input, copy);
                     });
}

void ListeDossier::PublishIndexPage(const IndexPageInput& input, const QString& replacedCopy) {
    ShowStatus(QStringLiteral("Fabrication de la page d'index ..."));
    QString error;
    // An empty return means the page could not be written, and error says why. Otherwise the
    // return is passed as the local side of the send.
    const QString page = WriteIndexPage(input, &error);
    ShowStatus(QString());
    if (page.isEmpty()) {
        CenteredMessageBox(this, QStringLiteral("Impossible d'écrire la page d'index :\n") + error,
                           MsgStyle::kExclamation, kIndexTitle);
        return;
    }
    const QString folder = m_dossier;
    UpLoadFrm::Start(
        this, m_internet, UpLoadFrm::Mode::Send, folder + QStringLiteral("/index.html"), page,
        [this, replacedCopy](const QString& sent) {
            // Refilled whatever the send's outcome.
            FillFileList();
            // The box appears only when the send returned a path and an old page was kept.
            if (!sent.isEmpty() && !replacedCopy.isEmpty())
                CenteredMessageBox(this,
                                   QStringLiteral("La page d'index est en ligne. La page qu'elle "
                                                  "remplace est gardée dans « %1 ».")
                                       .arg(QDir::toNativeSeparators(replacedCopy)),
                                   MsgStyle::kInformation, kIndexTitle);
        },
        [context = ChangeContext(), folder, replacedCopy] {
            // When a page was replaced, the replacement and the location of its copy are logged
            // before the publishing itself.
            if (!replacedCopy.isEmpty())
                Journal(context,
                        {folder, QString::fromUtf16(SiteAction::kReplaceFile),
                         QStringLiteral("index.html"),
                         QStringLiteral("copie : ") + QDir::toNativeSeparators(replacedCopy)});
            Journal(context, {folder, QString::fromUtf16(SiteAction::kPublishIndex),
                              QStringLiteral("index.html"), QString()});
        });
}

void ListeDossier::ShowStatistics() {
    // The statistics window is given the profile's settings, the account label and the current
    // folder, moved into it.
    StatSite::Opening opening;
    opening.settings = SettingsOf(m_context.profile);
    opening.accountLabel = m_context.accountLabel;
    opening.folder = m_dossier;
    OpenWindow(new StatSite(std::move(opening), this), this);
}

} // namespace kestrane
