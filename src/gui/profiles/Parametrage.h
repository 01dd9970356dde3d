#pragma once

#include "profiles/ConnectionProfile.h"
#include "profiles/ProfileEditorFields.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace kestrane {

// The editor of the current connection profile. Nothing is written before OK, except whether
// balloon help is shown.
class Parametrage : public QDialog {
    Q_OBJECT
public:
    explicit Parametrage(QWidget* parent = nullptr);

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
    void BuildUi();
    void InitPWTxt();
    void InitFuseauCb(bool on, int offset);
    void TestBoutonConnexion();
    void ShowBalloon(QWidget* field);
    void FieldLeft(QWidget* field);

    QString m_tag;
    QString m_heldPassword;
    QCheckBox* m_balloon = nullptr;
    QComboBox* m_server = nullptr;
    QLineEdit* m_login = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_subdomain = nullptr;
    QLineEdit* m_public = nullptr;
    QCheckBox* m_fullPaths = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QLineEdit* m_port = nullptr;
    QRadioButton* m_passive = nullptr;
    QRadioButton* m_active = nullptr;
    QComboBox* m_zone = nullptr;
    QLabel* m_localZone = nullptr;
    QPushButton* m_testButton = nullptr;
    struct Help {
        QString title;
        QString text;
    };
    QHash<QWidget*, Help> m_help;
};

} // namespace kestrane
