/*
 * Turns listed links that lead to enterable folders into folder entries. LinkDestination works out
 * where each link points, and links that would lead back to their own folder or above are skipped.
 */
#include "remote/FolderLinks.h"

#include "remote/RemoteSession.h"
#include "site/SiteTree.h"

#include <QStringList>

namespace kestrane {

QString LinkDestination(const QString& folder, const QString& target) {
    if (target.isEmpty())
        return {};
    const QString joined =
        target.startsWith(QLatin1Char('/')) ? target : folder + QLatin1Char('/') + target;
    QStringList parts;
    for (const QString& part : joined.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

void ResolveFolderLinks(RemoteSession& session, const QString& folder, RemoteEntries& entries) {
    // An empty folder stands for the root.
    const QString here = folder.isEmpty() ? QStringLiteral("/") : folder;
    for (RemoteEntry& entry : entries) {
        // After a cancel, the remaining links are passed over and stay links.
        if (entry.kind != RemoteEntry::Kind::Link || session.CancelRequested())
            continue;
        const QString leadsTo = LinkDestination(here, entry.linkTarget);
        // A link to its own folder or to one above it: round for ever.
        if (!leadsTo.isEmpty() &&
            SiteTree::IsWithin(here == QLatin1String("/") ? QString() : here,
                               leadsTo == QLatin1String("/") ? QString() : leadsTo))
            continue;
        // The link is tried by its own name in the listed folder: for example, "/a" and "lnk" give
        // "/a/lnk", and the root gives "/lnk". Only a successful answer makes the entry a folder.
        if (session
                .IsFolder(here +
                          (here.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) +
                          entry.name)
                .Ok())
            entry.kind = RemoteEntry::Kind::Folder;
    }
}

} // namespace kestrane
