#pragma once

#include "profiles/ConnectionProfile.h"
#include "remote/RemoteJob.h"
#include "send/UploadJob.h"
#include "sync/SyncPlan.h"

namespace kestrane {

// A local folder and the site folder it is kept in step with.
struct SyncTarget {
    ConnectionProfile profile;
    QString localFolder;
    QString remoteFolder; // "/www/site"
};

// Reads both sides and decides: nothing changes on the server.
RemoteResult PlanSiteSync(RemoteSession& session, const SyncTarget& target, SyncPlan& plan);

// The upload run of the plan's files, each into its subfolder of the site folder.
UploadRequest SyncUploadRequest(const SyncTarget& target, const SyncPlan& plan);

// Deletes the plan's files that are only on the server, each journalled once gone; stops at the
// first refusal. `deleted` counts those gone.
RemoteResult DeleteOnlyOnServer(RemoteSession& session, const SyncTarget& target,
                                const QList<SyncFile>& files, int& deleted);

// The plan as a job, for a window: both sides read on the worker.
class SyncPlanJob : public RemoteJob {
    Q_OBJECT
public:
    explicit SyncPlanJob(SyncTarget target, QObject* parent = nullptr)
        : RemoteJob(parent), m_target(std::move(target)) {}
    ~SyncPlanJob() override { Stop(); }
    // Once finished.
    const SyncPlan& Plan() const { return m_plan; }

protected:
    RemoteResult Run(RemoteSession& session) override {
        return PlanSiteSync(session, m_target, m_plan);
    }

private:
    const SyncTarget m_target;
    SyncPlan m_plan;
};

// The deletions as a job.
class SyncDeleteJob : public RemoteJob {
    Q_OBJECT
public:
    SyncDeleteJob(SyncTarget target, QList<SyncFile> files, QObject* parent = nullptr)
        : RemoteJob(parent), m_target(std::move(target)), m_files(std::move(files)) {}
    ~SyncDeleteJob() override { Stop(); }
    // Once finished.
    int Deleted() const { return m_deleted; }

protected:
    RemoteResult Run(RemoteSession& session) override {
        return DeleteOnlyOnServer(session, m_target, m_files, m_deleted);
    }

private:
    const SyncTarget m_target;
    const QList<SyncFile> m_files;
    int m_deleted = 0;
};

} // namespace kestrane
