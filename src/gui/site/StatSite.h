#pragma once

#include "site/SiteStatistics.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QLabel;

namespace Ui {
class StatSite;
}

namespace kestrane {

class RemoteConnection;
class SiteTreeModel;

// The statistics window: walks a folder and everything below it on its own connection, showing
// the folders, files and bytes found as they grow, then the tree of the folders. "&Arrêter"
// stops the walk and keeps what was counted; Esc or the close box stop it and close.
class StatSite : public QDialog {
    Q_OBJECT
public:
    struct Opening {
        RemoteSettings settings;
        QString accountLabel;
        // The whole site (from the profile editor: the home folder and the subdomain), or the
        // folder the browser shows.
        bool wholeSite = false;
        QString folder;
        QString subdomain;
    };
    explicit StatSite(Opening opening, QWidget* parent = nullptr);
    ~StatSite() override;

    bool IsRunning() const { return m_job != nullptr; }

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void Begin();
    void ShowCounts(const SiteCounts& counts);
    void Finished();

    std::unique_ptr<::Ui::StatSite> m_ui;
    Opening m_opening;
    RemoteConnection* m_connection = nullptr;
    SiteTreeModel* m_treeModel = nullptr;
    QLabel* m_status = nullptr;
    QPointer<SiteStatsJob> m_job;
    bool m_started = false;
    bool m_closeWhenStopped = false;
};

} // namespace kestrane
