/*
 * Carries out the site browser's folder and file changes on a remote session and keeps their
 * records in step. Each change goes to the server first. Only when the result is Ok does it add a
 * journal line through Journal and, for folders, update the shown SiteTree and rewrite the cache
 * file, keeping any write error in the outcome's cacheError instead of failing the change.
 * Multi-file changes loop over names, stop at a cancel and collect per-file refusals, which
 * Summary turns into one message. AddFoldersToSiteCache does the same cache update from the file
 * alone, for folders made elsewhere.
 */
#include "site/SiteChanges.h"

#include "journal/ActivityLog.h"
#include "remote/RemoteResult.h"
#include "text/PathHelpers.h"

#include <QFileInfo>
#include <algorithm>

namespace kestrane {

namespace {

QString Parent(const QString& path) {
    return ParentPath(path, QLatin1Char('/'));
}

QString Name(const QString& path) {
    return LastComponent(path, QLatin1Char('/'));
}

// Turns one of the SiteAction UTF-16 constants into the QString a journal entry holds.
QString Action(const char16_t* text) {
    return QString::fromUtf16(text);
}

// What the server said of a refusal: its reply, or what went wrong when it said nothing.
QString ReasonOf(const RemoteSession& session, const RemoteResult& result) {
    // A reply code of 400 or more with a non-empty server reply gives the reply's last line;
    // otherwise the first line of the result's own message is used.
    const QString reply = session.LastResponse().trimmed();
    if (result.reply >= 400 && !reply.isEmpty())
        return reply.section(QLatin1Char('\n'), -1);
    return result.message.section(QLatin1Char('\n'), 0, 0);
}

// The write's result is not returned: its reason lands in outcome.cacheError, so a change the
// server accepted still counts as done.
void WriteCache(const SiteContext& context, const SiteTree& tree, SiteChangeOutcome& outcome) {
    WriteSiteCache(context.cachePath, context.base.RootKey(), context.base.subdomain, tree,
                   &outcome.cacheError);
}

RemoteResult Refused(const QString& why) {
    return Failure(RemoteError::Refused, why);
}

} // namespace

void Journal(const SiteContext& context, const SiteChangeEntry& entry) {
    LogAction(context.account, entry.folder, entry.action, entry.object, entry.detail);
}

QString ShownFolder(const QString& path) {
    return path.isEmpty() ? QStringLiteral("/") : path;
}

QString SiteChangeOutcome::Summary(const QString& participle) const {
    if (refused.isEmpty())
        return {};
    const qsizetype count = refused.size();
    // Two refusals with participle "supprimé" give "2 fichiers n'ont pas pu être supprimés :", the
    // added s making the participle plural, then each name on its own line; a single refusal stays
    // on one line after a space.
    QString text =
        count == 1
            ? QStringLiteral("1 fichier n'a pas pu être %1 :").arg(participle)
            : QStringLiteral("%1 fichiers n'ont pas pu être %2s :").arg(count).arg(participle);
    for (const ChangeRefusal& refusal : refused) {
        text += (count == 1 ? QStringLiteral(" ") : QStringLiteral("\n")) + refusal.name;
        // A refusal without a reason shows the name alone, without the dash.
        if (!refusal.reason.isEmpty())
            text += QStringLiteral(" — ") + refusal.reason;
    }
    return text;
}

bool AddFoldersToSiteCache(const QString& cachePath, const SiteBase& base, const QStringList& paths,
                           QString* error) {
    if (!QFileInfo::exists(cachePath))
        return true; // nothing memorised yet: the next full read finds them
    SiteTree tree;
    // A file that is present but does not load fails the update, rather than being rewritten from
    // a tree that would hold only the new folders.
    if (ReadSiteCache(cachePath, base.RootKey(), base.subdomain, tree) != SiteCacheRead::Loaded) {
        if (error)
            *error = QStringLiteral("Le fichier des dossiers mémorisés ne peut être lu.");
        return false;
    }
    for (const QString& path : paths) {
        // Its parents first: a folder made below one that was not memorised.
        QStringList missing;
        // Walks from the folder's key up through its parents, stopping at the top key's length or
        // at the first key already in the tree, and prepends each one so parents are added before
        // children: with only the top known, ".../a/b" gives [".../a", ".../a/b"].
        for (QString key = base.KeyOf(path);
             key.size() > base.TopKey().size() && tree.Find(key) < 0;
             key = ParentPath(key, QLatin1Char('/')))
            missing.prepend(key);
        for (const QString& key : std::as_const(missing))
            tree.AddFlat(key);
    }
    // Rebuilt once, after every path has been added flat, then the whole file is written from it.
    tree.Rebuild();
    return WriteSiteCache(cachePath, base.RootKey(), base.subdomain, tree, error);
}

RemoteResult AddFolder(RemoteSession& session, const SiteContext& context, SiteTree& tree,
                       const QString& path, SiteChangeOutcome& outcome) {
    // The server is asked first; on a refusal its result goes back untouched, and the journal,
    // tree and file stay as they were.
    const RemoteResult result = session.MakeFolder(path);
    if (!result.Ok())
        return result;
    Journal(context, {Parent(path), Action(SiteAction::kAddFolder), Name(path), {}});
    // Added flat, then rebuilt into the hierarchy before the cache file is written from it.
    tree.AddFlat(context.base.KeyOf(path));
    tree.Rebuild();
    WriteCache(context, tree, outcome);
    return result;
}

RemoteResult DeleteFolder(RemoteSession& session, const SiteContext& context, SiteTree& tree,
                          const QString& path, SiteChangeOutcome& outcome) {
    const RemoteResult result = session.RemoveFolder(path);
    if (!result.Ok())
        return result;
    Journal(context, {Parent(path), Action(SiteAction::kDeleteFolder), Name(path), {}});
    // Drops the folder's node together with its subtree from the tree.
    tree.RemoveSubtree(tree.Find(context.base.KeyOf(path)));
    WriteCache(context, tree, outcome);
    return result;
}

RemoteResult RenameFolder(RemoteSession& session, const SiteContext& context, SiteTree& tree,
                          const QString& from, const QString& to, SiteChangeOutcome& outcome) {
    // Both checks run before the server is contacted, so a refusal here sends nothing; IsWithin
    // keeps a folder from moving below itself.
    if (tree.Find(context.base.KeyOf(to)) >= 0)
        return Refused(QStringLiteral("Un dossier « %1 » existe déjà.").arg(ShownFolder(to)));
    if (SiteTree::IsWithin(to, from))
        return Refused(
            QStringLiteral("Un dossier ne peut pas aller dans un de ses sous-dossiers."));
    const RemoteResult result = session.Rename(from, to);
    if (!result.Ok())
        return result;
    // The same parent means a rename, journalled in that parent as "old -> new"; otherwise it is a
    // move, journalled under the folder's name with its old and new parents, "/" for the top.
    if (Parent(from) == Parent(to))
        Journal(context, {Parent(from),
                          Action(SiteAction::kRenameFolder),
                          Name(from) + QStringLiteral(" -> ") + Name(to),
                          {}});
    else
        Journal(context,
                {Name(from),
                 Action(SiteAction::kMoveFolder),
                 ShownFolder(Parent(from)) + QStringLiteral(" -> ") + ShownFolder(Parent(to)),
                 {}});
    // Moves the folder's key in the tree from the old path to the new one, then the file is
    // rewritten.
    tree.Rekey(context.base.KeyOf(from), context.base.KeyOf(to));
    WriteCache(context, tree, outcome);
    return result;
}

SiteChangeOutcome DeleteFiles(RemoteSession& session, const SiteContext& context,
                              const QString& folder, const QStringList& names) {
    SiteChangeOutcome outcome;
    for (const QString& name : names) {
        // Cancel is checked before each file, so a file already sent is finished, and stopped
        // tells that the remaining names were never tried.
        if (session.CancelRequested()) {
            outcome.stopped = true;
            break;
        }
        const RemoteResult result = session.DeleteFile(folder + QLatin1Char('/') + name);
        if (result.Ok()) {
            ++outcome.done;
            Journal(context, {folder, Action(SiteAction::kDeleteFile), name, {}});
        } else if (!session.CancelRequested()) {
            outcome.refused.append({name, ReasonOf(session, result)});
        }
    }
    return outcome;
}

RemoteResult RenameFile(RemoteSession& session, const SiteContext& context, const QString& folder,
                        const QString& from, const QString& to) {
    // Most servers rename over a file of the new name without a word: that file would be lost.
    qint64 size = -1;
    QDateTime modified;
    // FileInfo asks about the target name; an Ok answer means the name is taken.
    const RemoteResult info = session.FileInfo(folder + QLatin1Char('/') + to, size, modified);
    bool inUse = info.Ok();
    // A name with a control character cannot be asked about by address: the listing tells.
    if (info.error == RemoteError::UnusableName) {
        // Falls back to the folder's listing and matches only entries that are not folders; a
        // listing failure is returned as is and no rename is sent.
        RemoteEntries entries;
        const RemoteResult listed =
            session.List(folder, entries, RemoteSession::EmptyListing::Accept);
        if (!listed.Ok())
            return listed;
        inUse = std::any_of(entries.cbegin(), entries.cend(), [&to](const RemoteEntry& entry) {
            return entry.name == to && !entry.IsFolder();
        });
    }
    if (inUse)
        return Refused(QStringLiteral("Un fichier « %1 » existe déjà.").arg(to));
    const RemoteResult result =
        session.Rename(folder + QLatin1Char('/') + from, folder + QLatin1Char('/') + to);
    if (result.Ok())
        Journal(context,
                {folder, Action(SiteAction::kRenameFile), from + QStringLiteral(" -> ") + to, {}});
    return result;
}

SiteChangeOutcome MoveFiles(RemoteSession& session, const SiteContext& context,
                            const QString& folder, const QString& destination,
                            const QStringList& names,
                            const std::function<void(const QString&, const QString&)>& moving) {
    SiteChangeOutcome outcome;
    for (const QString& name : names) {
        if (session.CancelRequested()) {
            outcome.stopped = true;
            break;
        }
        const QString source = folder + QLatin1Char('/') + name;
        const QString target = destination + QLatin1Char('/') + name;
        // The optional callback hears of each move just before it is sent.
        if (moving)
            moving(source, target);
        const RemoteResult result = session.MoveFile(source, target);
        if (result.Ok()) {
            ++outcome.done;
            // Journalled under the file's name with both folders, "/" for the top.
            Journal(context,
                    {name,
                     Action(SiteAction::kMoveFile),
                     ShownFolder(folder) + QStringLiteral(" -> ") + ShownFolder(destination),
                     {}});
        } else if (!session.CancelRequested()) {
            outcome.refused.append({name, ReasonOf(session, result)});
        }
    }
    return outcome;
}

} // namespace kestrane
