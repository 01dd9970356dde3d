#pragma once

#include "profiles/ConnectionProfile.h"
#include "site/SiteCache.h"
#include "site/SiteTree.h"

#include <QDialog>
#include <memory>
#include <optional>

namespace Ui {
class ChangeDossierFrm;
}

namespace kestrane {

class SiteTreeModel;

// The folder chooser: one folder of the site picked from the tree memorised in the site cache
// file, without any server access. The caller sets the folder to select first (as the browser
// writes folders: with the subdomain in front for a subdomain profile) and, while a folder is
// moved, the key of the folder to show in bold. After "&OK   " (`Tag` "1") `Selection` holds
// the chosen folder relative to the profile's base. A missing cache file ends as a cancel, after
// the message that says how to make one.
class ChangeDossierFrm : public QDialog {
    Q_OBJECT
public:
    ChangeDossierFrm(ConnectionProfile profile, const QString& accountLabel,
                     QWidget* parent = nullptr);
    ~ChangeDossierFrm() override;

    // Chooses from this tree (the browser's, just read) rather than from the cache file; its
    // keys are made from `base`.
    void SetTree(SiteTree tree, const SiteBase& base);
    void SetSelection(const QString& selection) { m_selection = selection; }
    QString Selection() const { return m_selection; }
    void SetEmphasisKey(const QString& key) { m_emphasisKey = key; }
    QString Tag() const { return m_tag; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill();
    void ShowPath();
    // The selected folder relative to the base: its key without the base prefix.
    QString RelativePath() const;

    std::unique_ptr<::Ui::ChangeDossierFrm> m_ui;
    ConnectionProfile m_profile;
    QString m_selection;
    QString m_emphasisKey;
    QString m_tag;
    bool m_activated = false;
    SiteTreeModel* m_model = nullptr;
    std::optional<SiteTree> m_given;
    SiteBase m_base; // how the given tree's keys are made
};

} // namespace kestrane
