#pragma once

#include "profiles/ConnectionProfile.h"
#include "site/SiteTree.h"

#include <QString>

namespace kestrane {

// The file that memorises the folder tree of an account: login "@" server ".sit" in the data
// folder, shared by every profile with the same login and server.
QString SiteCachePath(const ConnectionProfile& profile);
QString SiteCachePath();
bool SiteCacheExists();

// Where a site's tree starts and how its keys are made. The home path is the server path of
// the account's top folder (empty for an ordinary account, whose top is "/").
struct SiteBase {
    QString homePath;
    QString subdomain;

    // The root of every line of the cache file.
    QString RootKey() const;
    // The server path of the folder shown at the top of the tree.
    QString BasePath() const;
    // What precedes a folder's server path in its key: "/Site" when the base path is empty.
    QString KeyPrefix() const;
    QString KeyOf(const QString& path) const { return KeyPrefix() + path; }
    // A key's server path: the key without as many characters as the prefix has.
    QString PathOf(const QString& key) const { return key.mid(KeyPrefix().size()); }
    QString TopKey() const { return KeyOf(BasePath()); }
};

// The most folders a tree holds, read from the file or from the server: far beyond any site,
// and a bound on the memory a damaged file or a hostile server can take.
inline constexpr int kMaxSiteFolders = 1'000'000;

enum class SiteCacheRead { Loaded, Missing, Unreadable };

// Loads the cache file into `tree` as a flat list (its previous nodes removed). With a
// subdomain only the lines of the subdomain's folder and its descendants are kept, without
// the root key's characters (/Site/blog/css gives /blog/css). Lines that cannot be keys
// (blank, control characters, empty or "." ".." parts, outside the root) are left out, and a
// count line that is not a number reads every line. `Missing` and `Unreadable` leave the
// tree as it was.
SiteCacheRead ReadSiteCache(const QString& path, const QString& rootKey, const QString& subdomain,
                            SiteTree& tree);

// The message for a quick browse without a cache file, by whether the profile has a subdomain.
QString MissingSiteCacheMessage(const QString& subdomain);

// Rewrites the cache file from the tree, whole (through a temporary file): the count of lines,
// then every node's key in node order, lines ended by CR LF, in UTF-8. With a subdomain the
// tree's folders replace the subdomain's lines of the existing file, the others kept in their
// order; without an existing file nothing is written then. A file that exists but cannot be
// read is never replaced. False with the reason in `error` when nothing could be written.
bool WriteSiteCache(const QString& path, const QString& rootKey, const QString& subdomain,
                    const SiteTree& tree, QString* error = nullptr);

} // namespace kestrane
