#pragma once

#include "profiles/ConnectionProfile.h"

#include <QString>

namespace kestrane {

// The file that memorises the folder tree of an account: login "@" server ".sit" in the data
// folder, shared by every profile with the same login and server.
QString SiteCachePath(const ConnectionProfile& profile);
QString SiteCachePath();
bool SiteCacheExists();

} // namespace kestrane
