// The main window's way to the site: browsing it (which also chooses the destination folder)
// and choosing the destination from the memorised folder tree.
#include "profiles/PasswordGate.h"
#include "profiles/ProfileStore.h"
#include "remote/InternetSession.h"
#include "remote/RemoteResult.h"
#include "send/EnvoiFrm.h"
#include "settings/CompactPath.h"
#include "site/ChangeDossierFrm.h"
#include "site/ListeDossier.h"
#include "site/SiteCache.h"
#include "ui/MessageBox.h"
#include "ui/TrustQuestion.h"
#include "ui/WindowLife.h"
#include "ui_EnvoiFrm.h"

namespace kestrane {

// With `on`, only the main button and the tool buttons are switched back here; the profile list,
// the menus, their actions and drops are left to SetIdle(true), which sets each one as the idle
// window has it.
void EnvoiFrm::EnableCommands(bool on) {
    if (on) {
        m_ui->Bouton0->setEnabled(true);
        for (QToolButton* button : std::as_const(m_buttons))
            button->setEnabled(true);
        SetIdle(true); // then each command as the idle window has it
        return;
    }
    // Off covers more than the tool buttons: the profile list, every menu title and action, and
    // drops on the list. No second command, profile change or new file can start while the site is
    // reached or browsed.
    m_ui->Bouton0->setEnabled(false);
    for (QToolButton* button : std::as_const(m_buttons))
        button->setEnabled(false);
    m_ui->ProfilCb->setEnabled(false);
    for (QMenu* menu : std::as_const(m_menus))
        menu->menuAction()->setEnabled(false);
    for (QAction* action : std::as_const(m_actions))
        action->setEnabled(false);
    m_ui->ListFtp->SetDropsAllowed(false);
}

// While a connection or the browser is under way, a second request does nothing.
void EnvoiFrm::BrowseSite(bool quick) {
    if (m_browsing)
        return;
    // A password kept nowhere, or in the keyring, is at hand before the connection starts.
    WithPassword(this, CurrentProfile(), [this, quick] { ConnectForBrowsing(quick); });
}

// Checked again because this is public and can run without BrowseSite's password step.
void EnvoiFrm::ConnectForBrowsing(bool quick) {
    if (m_browsing)
        return;
    // Kept in a member because ShowBrowser and the retry after a trusted certificate both read it
    // after this call has returned.
    m_quickBrowse = quick;
    m_browsing = true;
    EnableCommands(false);
    // When internet access cannot be opened, the steps of BrowsingEnded are undone by hand: there
    // is no session to close.
    if (!m_internet->OpenInternet()) {
        SetStatus(QStringLiteral("Connection à internet impossible."));
        m_browsing = false;
        EnableCommands(true);
        return;
    }
    SetStatus(QStringLiteral("Connection au site ..."));
    const ConnectionProfile profile = CurrentProfile();
    // The callback runs once the login job ends. `profile` is a copy taken now, and the browser
    // and the failure message use that copy.
    WhenJobEnds(m_internet->Connect(SettingsOf(profile), this), this,
                [this, profile](RemoteTask& login, const RemoteResult&) {
                    // Success is judged by whether the session holds a connection, not by the
                    // result passed in.
                    if (m_internet->HasConnection()) {
                        SetStatus(QStringLiteral("Choix d'un dossier destination."));
                        ShowBrowser(profile);
                        return;
                    }
                    // BrowsingEnded must come first: it clears m_browsing, and without that
                    // BrowseSite's guard would drop the retry. The retry goes back through the
                    // password step.
                    if (AskTrust(this, SettingsOf(profile), login.Result())) {
                        // Trusted: the same way to the site, the certificate now pinned.
                        BrowsingEnded();
                        BrowseSite(m_quickBrowse);
                        return;
                    }
                    SetStatus(QStringLiteral("Connection au site impossible."));
                    // Only a refused login touches the stored password. Other failures, such as a
                    // network error, keep it.
                    if (login.Result().error == RemoteError::LoginRefused)
                        ForgetRefusedPassword(profile);
                    CenteredMessageBox(
                        this,
                        QStringLiteral("Connection au site impossible:\n\n") +
                            ConnectionFailureDetail(login.LastResponse(), login.Result().message),
                        MsgStyle::kExclamation,
                        QStringLiteral("Connexion au Site - ") + profile.server,
                        login.TranscriptText());
                    BrowsingEnded();
                });
}

// The session is closed and the flag cleared before the commands come back, so a command enabled
// here can start a new connection at once.
void EnvoiFrm::BrowsingEnded() {
    SetStatus(QString());
    m_internet->CloseInternet();
    m_browsing = false;
    EnableCommands(true);
}

// m_xFtp takes this profile's settings before the browser gets it along with the session.
void EnvoiFrm::ShowBrowser(const ConnectionProfile& profile) {
    m_xFtp.SetSettings(SettingsOf(profile));
    // The browser starts from the destination shown in Txt1, trimmed, and gets a callback it can
    // call while it is still open.
    BrowserContext context{profile, AccountLabel(profile), FullText(m_ui->Txt1).trimmed(),
                           m_quickBrowse, [this](const ConnectionProfile& changed) {
                               // A folder became the subdomain: stored already, shown here.
                               // Only the site's folder: the browser's copy of the rest may
                               // be older than the profile (its keyring, say).
                               CurrentProfile().subdomain = changed.subdomain;
                               // Each change is copied into the window's current profile and
                               // shown, so the main window follows the browser without waiting for
                               // it to close.
                               CurrentProfile().publicAddress = changed.publicAddress;
                               CurrentProfile().destination = changed.destination;
                               m_ui->Txt0->setText(SiteLabel(changed));
                               ShowCompactPath(m_ui->Txt1, changed.destination, true);
                           }};
    // m_browser is a QPointer, so it becomes null on its own once the dialog deletes itself after
    // closing.
    m_browser = new ListeDossier(*m_internet, m_xFtp, std::move(context), this);
    OpenModal(m_browser, [this](QDialog& window, int) {
        const auto& browser = static_cast<ListeDossier&>(window);
        // Tag "1" means a folder was confirmed. Any other tag, for example a cancel, leaves the
        // stored destination as it was.
        if (browser.Tag() == QLatin1String("1")) {
            StoreDestination(CurrentProfile(), browser.Result());
            ShowCompactPath(m_ui->Txt1, CurrentProfile().destination, true);
        }
        // The browser's sessions log out; nothing waits for them.
        for (RemoteJob* logout :
             {static_cast<RemoteJob*>(DisConnectFTP(m_xFtp, &m_xFtp)),
              static_cast<RemoteJob*>(m_internet->CloseConnection(m_internet.get()))})
            connect(logout, &RemoteJob::finished, logout, &QObject::deleteLater);
        BrowsingEnded();
    });
}

// The state of tool button 14 is the gate: while the commands are off, during browsing for
// example, this does nothing even when reached another way.
void EnvoiFrm::ChooseDestination() {
    if (!m_buttons[14]->isEnabled())
        return;
    ConnectionProfile& profile = CurrentProfile();
    ChangeDossierFrm chooser(profile, AccountLabel(profile), this);
    // The chooser takes the subdomain and the destination as one path. For example, subdomain
    // "blog" and destination "/photos" give "/blog/photos". With no subdomain, the destination
    // stands alone.
    const QString subdomain =
        profile.subdomain.isEmpty() ? QString() : QLatin1Char('/') + profile.subdomain;
    chooser.SetSelection(subdomain + profile.destination);
    // The chooser lives on the stack, so its tag and selection are read after RunModal returns,
    // before it goes out of scope.
    RunModal(&chooser);
    if (chooser.Tag() == QLatin1String("1")) {
        StoreDestination(profile, chooser.Selection());
        ShowCompactPath(m_ui->Txt1, profile.destination, true);
    }
}

} // namespace kestrane
