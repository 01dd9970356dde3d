#pragma once

#include <QLoggingCategory>

// One category per subsystem, so that a developer turns on what they look into, for example
// QT_LOGGING_RULES="kestrane.ftp.debug=true;kestrane.jobs.debug=true".
namespace kestrane {

Q_DECLARE_LOGGING_CATEGORY(lcFtp)      // kestrane.ftp: the FTP dialect and listings
Q_DECLARE_LOGGING_CATEGORY(lcRemote)   // kestrane.remote: the libcurl driver, sessions
Q_DECLARE_LOGGING_CATEGORY(lcJobs)     // kestrane.jobs: network jobs, their start and end
Q_DECLARE_LOGGING_CATEGORY(lcSettings) // kestrane.settings: the settings file
Q_DECLARE_LOGGING_CATEGORY(lcFiles)    // kestrane.files: files written whole
Q_DECLARE_LOGGING_CATEGORY(lcJournal)  // kestrane.journal: the journal of changes

} // namespace kestrane
