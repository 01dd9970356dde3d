#pragma once

#include "profiles/ConnectionProfile.h"
#include "profiles/ProfileEditorFields.h"
#include "remote/RemoteSettings.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <memory>

class QStyle;

namespace Ui {
class Parametrage;
}

namespace kestrane {

// The editor of the current connection profile. Nothing is written before OK, except whether
// balloon help is shown.
class Parametrage : public QDialog {
    Q_OBJECT
public:
    explicit Parametrage(QWidget* parent = nullptr);
    ~Parametrage() override;

    // Fills the fields from a profile; the password is held apart from what its box shows.
    void Fill(const ConnectionProfile& profile);
    // The fields as the user left them, for saving or for the connection test.
    ProfileEditorFields Fields() const;

    QString Tag() const { return m_tag; }
    const QString& HeldPassword() const { return m_heldPassword; }

    // The decoy shown in the password box whenever a password is held.
    static QString Decoy() { return QStringLiteral("Evmvx Ktkkvjk"); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    RemoteProtocol Protocol() const;
    void ShowProtocol(RemoteProtocol protocol);
    void ProtocolChanged();
    void ShowKeyRows();
    void ChooseKeyFile();
    // What the connection test and the statistics log in with: the fields as typed.
    RemoteSettings TypedSettings(const ProfileEditorFields& typed) const;
    // The account the fields name, for the password this run may have for it.
    ConnectionProfile TypedAccount() const;
    // Runs `go` with the typed settings once they have a password (or a key): asked when the
    // fields and this run have none.
    void WithTypedSettings(const std::function<void(const RemoteSettings&)>& go);
    void CountSite(const RemoteSettings& settings);
    void ConnectFieldHelp();
    QWidget* FieldOf(QWidget* widget) const;
    void InitPWTxt();
    void InitFuseauCb(bool on, int offset);
    void TestBoutonConnexion();
    void ShowBalloon(QWidget* field);
    void FieldLeft(QWidget* field);

    std::unique_ptr<::Ui::Parametrage> m_ui;
    std::unique_ptr<QStyle> m_passwordStyle;
    QString m_tag;
    QString m_heldPassword;
    RemoteProtocol m_shownProtocol = RemoteProtocol::Ftp; // the port follows it
    struct Help {
        QString title;
        QString text;
    };
    QHash<QWidget*, Help> m_help;
};

} // namespace kestrane
