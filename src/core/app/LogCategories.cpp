#include "app/LogCategories.h"

namespace kestrane {

// Warnings and worse show by default; debug output when asked for.
Q_LOGGING_CATEGORY(lcFtp, "kestrane.ftp", QtWarningMsg)
Q_LOGGING_CATEGORY(lcRemote, "kestrane.remote", QtWarningMsg)
Q_LOGGING_CATEGORY(lcJobs, "kestrane.jobs", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSettings, "kestrane.settings", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFiles, "kestrane.files", QtWarningMsg)
Q_LOGGING_CATEGORY(lcJournal, "kestrane.journal", QtWarningMsg)

} // namespace kestrane
