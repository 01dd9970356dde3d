// The main window's profile commands: choose, edit, add, rename, delete.
#include "profiles/ChangeProfilFrm.h"
#include "profiles/ConnectionProfile.h"
#include "profiles/Parametrage.h"
#include "profiles/PasswordGate.h"
#include "profiles/ProfileStore.h"
#include "send/EnvoiFrm.h"
#include "settings/Settings.h"
#include "ui/MessageBox.h"
#include "ui/NewDossierFrm.h"
#include "ui_EnvoiFrm.h"

#include <QComboBox>

namespace kestrane {

namespace {

// The standard profile can be neither renamed nor deleted: says so when it is the one asked.
bool RefusedForStandardProfile(QWidget* owner, const QString& title, const char* mustNotBe) {
    // Only the current profile's name is checked. `mustNotBe` ends the sentence, so "renommé"
    // gives "Le profil '…' ne doit pas être renommé !".
    if (CurrentProfile().name != StandardProfileName())
        return false;
    CenteredMessageBox(owner,
                       QStringLiteral("Le profil '") + StandardProfileName() +
                           QStringLiteral("' ne doit pas être ") + QString::fromUtf8(mustNotBe) +
                           QStringLiteral(" !"),
                       MsgStyle::kInformation, title);
    return true;
}

} // namespace

// The chooser gets the names in the order of the profile list, with the current one preselected.
void EnvoiFrm::ChooseProfile() {
    m_selection = CurrentProfile().name;
    QStringList names;
    for (int i = 0; i < m_ui->ProfilCb->count(); ++i)
        names.append(m_ui->ProfilCb->itemText(i));
    ChangeProfilFrm chooser(names, m_selection, this);
    RunModal(&chooser);
    // Here any non-empty tag counts as a choice, unlike the editor and the folder choosers, which
    // need "1".
    if (!chooser.Tag().isEmpty()) {
        m_selection = chooser.Selection();
        SelectProfile(m_selection);
    }
}

// The editor works on the current profile. Nothing is saved unless it closes with tag "1".
void EnvoiFrm::EditProfile() {
    Parametrage editor(this);
    editor.Fill(CurrentProfile());
    RunModal(&editor);
    if (editor.Tag() == QLatin1String("1")) {
        const ProfileEditorFields fields = editor.Fields();
        SaveEditorFields(CurrentProfile().name, fields);
        // The reference is taken only after the fields are saved and the options reloaded. The
        // profile is then reloaded from storage, so the window shows what was saved rather than
        // what was typed.
        LoadOptions();
        // The profile was reloaded under the same name: show what was saved.
        ConnectionProfile& profile = CurrentProfile();
        LoadProfile(profile);
        ShowProfile();
        // The password goes to the keyring; the file keeps it until the keyring holds it.
        if (fields.keyring && !profile.password.isEmpty())
            KeepInKeyring(this, profile.name, profile, profile.password);
    }
}

// Returns empty on cancel or refusal; the caller then does nothing more.
QString EnvoiFrm::AskProfileName(const QString& title, const QString& current) {
    const QString typed =
        NewDossierFrm::AskName(this, title, QStringLiteral("Nom du profil"), current);
    if (typed.isEmpty())
        return QString();
    const QString name = CapitalizeFirst(typed);
    // The unchanged name returns before the check. The profile list holds the current name too, so
    // the check would refuse it as already existing.
    if (name == current)
        return name;
    QStringList listed;
    for (int i = 0; i < m_ui->ProfilCb->count(); ++i)
        listed.append(m_ui->ProfilCb->itemText(i));
    switch (CheckProfileName(name, listed)) {
    case ProfileNameCheck::Forbidden:
        CenteredMessageBox(this, QStringLiteral("Nom de profil interdit !"), MsgStyle::kInformation,
                           title);
        return QString();
    case ProfileNameCheck::Exists:
        CenteredMessageBox(this, QStringLiteral("Ce nom de profil existe déjà !"),
                           MsgStyle::kInformation, title);
        return QString();
    case ProfileNameCheck::Accepted:
        break;
    }
    return name;
}

// The current profile object itself takes the new name and is saved under it. From here on, the
// current profile is the new one, and its fields are the old one's until the editor changes them.
void EnvoiFrm::AddProfile() {
    const QString title = QStringLiteral("Ajouter un nouveau profil de connexion");
    const QString name = AskProfileName(title, QString());
    if (name.isEmpty())
        return;
    // The new profile starts as a copy of the one that was current.
    ConnectionProfile& profile = CurrentProfile();
    profile.name = name;
    SaveProfile(profile);
    FillProfileList(name);
    ShowProfile();
    // The editor opens on the new profile. If it is cancelled, the saved copy stays as it is.
    EditProfile();
}

// The standard profile is refused before any name is asked.
void EnvoiFrm::RenameProfile() {
    const QString title = QStringLiteral("Renommer le profil de connexion");
    if (RefusedForStandardProfile(this, title, "renommé"))
        return;
    ConnectionProfile& profile = CurrentProfile();
    const QString name = AskProfileName(title, profile.name);
    if (name.isEmpty() || name == profile.name)
        return;
    // The old name is kept because the profile is renamed in memory before the stored copy is
    // moved.
    const QString oldName = profile.name;
    profile.name = name;
    RenameStoredProfile(oldName, profile);
    FillProfileList(name);
    ShowProfile();
}

// Nothing is deleted unless the person answers OK.
void EnvoiFrm::DeleteProfile() {
    const QString title = QStringLiteral("Effacement d'un profil de connexion");
    if (RefusedForStandardProfile(this, title, "effacé"))
        return;
    ConnectionProfile& profile = CurrentProfile();
    const int answer = CenteredMessageBox(this,
                                          QStringLiteral("Voulez-vous effacer le profil '") +
                                              profile.name + QStringLiteral("' ?"),
                                          MsgStyle::kOkCancel | MsgStyle::kQuestion, title);
    if (answer != MsgResult::kOk)
        return;
    DeleteStoredProfile(profile.name);
    // The in-memory profile loses the deleted name before LoadOptions reloads the window's
    // options.
    profile.name.clear();
    LoadOptions();
}

} // namespace kestrane
