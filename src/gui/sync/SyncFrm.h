#pragma once

#include "sync/SyncRun.h"

#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui {
class SyncFrm;
}

namespace kestrane {

class RemoteConnection;

// Keeps a site folder in step with a local folder, on its own connection: "Comparer" reads both
// sides and shows the plan (to send, newer on the site, only on the site); "Synchroniser" sends
// what is new or changed through the upload run, then deletes the files only on the site when
// that is ticked and confirmed, and compares again. Closing cancels what runs.
class SyncFrm : public QDialog {
    Q_OBJECT
public:
    struct Opening {
        ConnectionProfile profile;
        QString remoteFolder; // the profile's destination, or the browser's folder
    };
    explicit SyncFrm(Opening opening, QWidget* parent = nullptr);
    ~SyncFrm() override;

    bool IsRunning() const { return m_job != nullptr; }

protected:
    void reject() override;

private:
    void PickLocalFolder();
    void Compare();
    void ShowPlan(const SyncPlan& plan);
    void Synchronise();
    void SendEnded(const UploadJob& job);
    void DeleteOnlyOnServer();
    // Shows how a run ended; after a run that went through, both sides are compared again.
    void Ended(const QString& status, bool compareAgain);
    // A cancelled job ends the run; the window closes once it stops when that was asked.
    void Watch(RemoteJob* job);
    void SetBusy(bool busy);
    // "Synchroniser" only when the plan has something to do: files to send, or files to delete
    // with the box ticked.
    void UpdateSyncButton();
    void ForgetPlan();
    // The folders typed, checked; false (the person told why) when they cannot be used.
    bool ReadTarget(SyncTarget& target);

    std::unique_ptr<::Ui::SyncFrm> m_ui;
    const Opening m_opening;
    RemoteConnection* m_connection = nullptr;
    QPointer<RemoteJob> m_job;
    SyncTarget m_target; // of the plan shown
    SyncPlan m_plan;
    bool m_planShown = false;
    int m_sent = 0;
    QString m_runStatus; // how the last run ended, kept above the new comparison
    bool m_closeWhenStopped = false;
};

} // namespace kestrane
