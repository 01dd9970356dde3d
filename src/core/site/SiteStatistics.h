#pragma once

#include "remote/RemoteJob.h"
#include "site/SiteCache.h"
#include "site/SiteReader.h"
#include "site/SiteTree.h"

namespace kestrane {

// What a walk of a folder and everything below it found. The start folder is not counted.
struct SiteCounts {
    qint64 folders = 0;
    qint64 files = 0;
    qint64 bytes = 0;
};

// Walks a folder and everything below it, level by level over several sessions as the full
// read of the site does, counting folders, files and their bytes and keeping the folders for a
// tree. The start folder is given, or taken after logging in: the account's home folder
// followed by the subdomain.
class SiteStatsJob : public RemoteJob {
    Q_OBJECT
public:
    struct Start {
        bool fromHome = false; // the start is the home folder + `subdomain`, known once logged in
        QString folder;        // otherwise the folder's server path
        QString subdomain;
    };
    explicit SiteStatsJob(Start start, QObject* parent = nullptr);
    ~SiteStatsJob() override { Stop(); }

    // Once finished (also after a failure or a cancel: what was counted until then).
    const SiteCounts& Counts() const { return m_counts; }
    SiteTree TakeTree() { return std::move(m_tree); }
    bool Connected() const { return m_connected; }
    // The start folder's server path, known once logged in.
    const QString& StartFolder() const { return m_startFolder; }
    // What the walk could not count (folders refused, unusable names...).
    const SiteReadNotes& Notes() const { return m_notes; }

signals:
    void loggedIn(const QString& startFolder);
    // At most ten times a second while walking, and once at the end.
    void counted(const kestrane::SiteCounts& counts);

protected:
    RemoteResult Run(RemoteSession& session) override;

private:
    const Start m_start;
    SiteCounts m_counts;
    SiteTree m_tree;
    bool m_connected = false;
    QString m_startFolder;
    SiteReadNotes m_notes;
};

} // namespace kestrane

Q_DECLARE_METATYPE(kestrane::SiteCounts)
