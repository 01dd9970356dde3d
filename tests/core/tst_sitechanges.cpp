// The site browser's changes without a window, against a server in memory: what reaches the
// server, what stays when it refuses, what each change writes to the journal (one entry per
// change done, none for a refusal), the tree and the site cache file after a folder change, and
// names that could inject commands stopped before anything is sent.
#include "MemorySession.h"
#include "TestDataFolder.h"
#include "journal/ActivityLog.h"
#include "site/SiteChanges.h"

#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

namespace {

using Site = MemorySession::Site;
using Faults = QList<MemorySession::Fault>;
using Op = MemorySession::Operation;
using RenameOver = RemoteCapabilities::RenameOver;

const QString kAccount = u"moi@ftp.example.fr"_s;

enum class FolderChange { Add, Delete, Rename };

// Builds an expected journal line in the format JournalLines produces, with an empty detail, so
// the line ends in " | ". For example, Entry(u"/www", kDeleteFile, u"a.txt") gives "/www | " + the
// action text + " | a.txt | ".
QString Entry(const QString& folder, const char16_t* action, const QString& object) {
    return folder + u" | "_s + QString::fromUtf16(action) + u" | "_s + object + u" | "_s;
}

} // namespace

// These declarations let QTest::addColumn and QFETCH carry the two enums as data columns.
Q_DECLARE_METATYPE(FolderChange)
Q_DECLARE_METATYPE(RenameOver)

class TestSiteChanges : public QObject {
    Q_OBJECT
private:
    // init replaces this before every test row, so each row starts in a fresh folder. Holding the
    // QTemporaryDir keeps that folder, and the cache path in m_context, alive until the next init
    // replaces and removes it.
    std::unique_ptr<QTemporaryDir> m_data;
    // Holds the account, a default SiteBase and the cache file path inside the fresh folder. Every
    // change function is given this context.
    SiteContext m_context;

    // The journal, oldest entry first, as "folder | action | object | detail".
    QStringList JournalLines() {
        // Prepending reverses the order in which ReadLog yields entries. That is what gives the
        // oldest-first order documented above.
        QStringList lines;
        for (const LogEntry& entry : ReadLog()) {
            // A stray account stops the read and returns a single line naming it. Any comparison
            // against an expected journal then fails and shows that account.
            if (entry.account != kAccount)
                return {u"entry of another account: "_s + entry.account};
            lines.prepend(
                QStringList{entry.folder, entry.action, entry.object, entry.detail}.join(u" | "_s));
        }
        return lines;
    }

    // Seeds the session with each path and its contents from site, then arms every fault. The
    // matching operation on that path then fails.
    static void Prepare(MemorySession& session, const Site& site, const Faults& faults) {
        for (auto it = site.cbegin(); it != site.cend(); ++it)
            session.AddFile(it.key(), it.value());
        for (const MemorySession::Fault& fault : faults)
            session.FailOn(fault);
    }

private slots:
    // QtTest calls init before each row of each test function. Rows therefore never see another
    // row's files, journal or cache file.
    void init() {
        m_data = UseFreshDataFolder(false);
        m_context = {kAccount, SiteBase{}, m_data->filePath(u"moi@ftp.example.fr.sit"_s)};
    }

    // Each file stands on its own: a refusal neither stops the others nor is journalled.
    void deleteFiles_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<Faults>("faults");
        QTest::addColumn<int>("cancelAfter"); // server operations before the user cancels
        // The number of files the outcome counts as changed on the server.
        QTest::addColumn<int>("done");
        // Whether the outcome reports that the run was cut short by a cancel.
        QTest::addColumn<bool>("stopped");
        // The expected Summary text for the participle passed in the test. It is empty when no
        // file was refused.
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QStringList>("left");
        const QStringList all{u"a.txt"_s, u"b.txt"_s, u"c.txt"_s};
        // Builds the journal expected when the given names were deleted from /www: one entry per
        // name, in the order given.
        const auto deleted = [](const QStringList& names) {
            QStringList lines;
            for (const QString& name : names)
                lines << Entry(u"/www"_s, SiteAction::kDeleteFile, name);
            return lines;
        };
        QTest::addColumn<QStringList>("journal");
        // A cancelAfter of -1 never equals a log size, so this row runs to the end without a
        // cancel.
        QTest::newRow("all deleted")
            << all << Faults{} << -1 << 3 << false << QString() << QStringList{} << deleted(all);
        // Only b's delete fails. a and c are still deleted, so done is 2, b.txt is left and only a
        // and c are journalled.
        QTest::newRow("one refused")
            << all << Faults{{Op::DeleteFile, u"/www/b.txt"_s}} << -1 << 2 << false
            << u"1 fichier n'a pas pu être supprimé : b.txt — 550 "
               u"Permission denied."_s
            << QStringList{u"b.txt"_s} << deleted({u"a.txt"_s, u"c.txt"_s});
        // gone.txt is not on the server, so its delete fails with no fault armed. c's fault is a
        // lost connection, not a refusal. The three failures appear in the summary in the order
        // they were tried, with the plural wording for a count of 3. Only b counts as done.
        QTest::newRow("one refused, one gone, one connection lost")
            << QStringList{u"a.txt"_s, u"gone.txt"_s, u"b.txt"_s, u"c.txt"_s}
            << Faults{{Op::DeleteFile, u"/www/a.txt"_s},
                      {Op::DeleteFile, u"/www/c.txt"_s, RemoteError::ConnectionLost}}
            << -1 << 1 << false
            << u"3 fichiers n'ont pas pu être supprimés :\na.txt — 550 Permission denied.\n"
               u"gone.txt — 550 No such file or directory.\nc.txt — La connexion avec le "
               u"serveur a été coupée."_s
            << QStringList{u"a.txt"_s, u"c.txt"_s} << deleted({u"b.txt"_s});
        // After the first server operation the log size is 1 and the hook asks for a cancel. a is
        // deleted, b and c stay, and stopped is set. The summary stays empty because cancelled
        // files are not listed as refused.
        QTest::newRow("cancelled after the first")
            << all << Faults{} << 1 << 1 << true << QString() << QStringList{u"b.txt"_s, u"c.txt"_s}
            << deleted({u"a.txt"_s});
    }
    void deleteFiles() {
        QFETCH(QStringList, names);
        QFETCH(Faults, faults);
        QFETCH(int, cancelAfter);
        MemorySession session;
        Prepare(session, {{u"/www/a.txt"_s, "a"}, {u"/www/b.txt"_s, "b"}, {u"/www/c.txt"_s, "c"}},
                faults);
        // The hook compares the number of logged operations with cancelAfter and asks the session
        // to cancel once they match.
        session.onOperation = [&](const QString&) {
            if (session.Log().size() == cancelAfter)
                session.RequestCancel();
        };

        // The names are relative to the folder passed in. The expected journal lines use "/www" as
        // their folder.
        const SiteChangeOutcome outcome = DeleteFiles(session, m_context, u"/www"_s, names);

        QFETCH(int, done);
        QCOMPARE(outcome.done, done);
        QFETCH(bool, stopped);
        QCOMPARE(outcome.stopped, stopped);
        QFETCH(QString, summary);
        QCOMPARE(outcome.Summary(u"supprimé"_s), summary);
        QFETCH(QStringList, left);
        // Each expected name is turned into its full /www path, in the order listed. That order
        // matches the key order of the session's files for these rows.
        QCOMPARE(session.Files().keys(), [&] {
            QStringList paths;
            for (const QString& name : left)
                paths << u"/www/"_s + name;
            return paths;
        }());
        QFETCH(QStringList, journal);
        QCOMPARE(JournalLines(), journal);
    }

    // A file of the new name is never renamed over.
    void renameFile_data() {
        QTest::addColumn<QString>("to");
        QTest::addColumn<Faults>("faults");
        QTest::addColumn<RemoteError>("error");
        // A text the result message must contain. An empty one always matches, because any string
        // contains the empty string.
        QTest::addColumn<QString>("told");
        QTest::addColumn<Site>("after");
        QTest::addColumn<QStringList>("journal");
        // The tabbed name checks a target whose existence the tested code cannot look up by path.
        const Site site{{u"/www/a.txt"_s, "a"}, {u"/www/b.txt"_s, "b"}, {u"/www/t\tb.txt"_s, "t"}};
        Site renamed = site;
        // take removes a.txt's entry and returns its contents, so the expected site has the same
        // contents under c.txt.
        renamed.insert(u"/www/c.txt"_s, renamed.take(u"/www/a.txt"_s));
        QTest::newRow("free name")
            << u"c.txt"_s << Faults{} << RemoteError::None << QString() << renamed
            << QStringList{Entry(u"/www"_s, SiteAction::kRenameFile, u"a.txt -> c.txt"_s)};
        // b.txt already exists, so the rename is refused. The site stays as it was and nothing is
        // journalled.
        QTest::newRow("name in use")
            << u"b.txt"_s << Faults{} << RemoteError::Refused
            << u"Un fichier « b.txt » existe déjà."_s << site << QStringList{};
        // Such a name cannot be asked about by address: the folder's listing tells.
        QTest::newRow("name in use, with a tab in it")
            << u"t\tb.txt"_s << Faults{} << RemoteError::Refused
            << u"Un fichier « t\tb.txt » existe déjà."_s << site << QStringList{};
        Site tabbed = site;
        tabbed.insert(u"/www/c\td.txt"_s, tabbed.take(u"/www/a.txt"_s));
        QTest::newRow("free name, with a tab in it")
            << u"c\td.txt"_s << Faults{} << RemoteError::None << QString() << tabbed
            << QStringList{Entry(u"/www"_s, SiteAction::kRenameFile, u"a.txt -> c\td.txt"_s)};
        // The armed fault makes the server refuse the rename itself. Its reply text reaches the
        // result message.
        QTest::newRow("refused by the server")
            << u"c.txt"_s << Faults{{Op::Rename, u"/www/a.txt"_s}} << RemoteError::Refused
            << u"550 Permission denied."_s << site << QStringList{};
    }
    void renameFile() {
        QFETCH(QString, to);
        QFETCH(Faults, faults);
        MemorySession session;
        Prepare(session,
                {{u"/www/a.txt"_s, "a"}, {u"/www/b.txt"_s, "b"}, {u"/www/t\tb.txt"_s, "t"}},
                faults);

        const RemoteResult result = RenameFile(session, m_context, u"/www"_s, u"a.txt"_s, to);

        QFETCH(RemoteError, error);
        QCOMPARE(result.error, error);
        QFETCH(QString, told);
        // QVERIFY2 prints the actual message when the expected text is missing.
        QVERIFY2(result.message.contains(told), qPrintable(result.message));
        QFETCH(Site, after);
        QCOMPARE(session.Files(), after);
        QFETCH(QStringList, journal);
        QCOMPARE(JournalLines(), journal);
    }

    // A file of the same name at the destination goes only once the moved one is there.
    void moveFiles_data() {
        QTest::addColumn<QString>("destination");
        // Whether the in-memory server replaces an existing file on rename or refuses to.
        QTest::addColumn<RenameOver>("renameOver");
        QTest::addColumn<Faults>("faults");
        QTest::addColumn<int>("done");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<Site>("after");
        QTest::addColumn<QStringList>("journal");
        // Move entries differ from the other entries. The file name comes first, and the object is
        // the "source folder -> destination folder" pair.
        const auto moved = [](const QString& to, const QStringList& names) {
            QStringList lines;
            for (const QString& name : names)
                lines << Entry(name, SiteAction::kMoveFile, u"/www -> "_s + to);
            return lines;
        };
        const QStringList both{u"a.txt"_s, u"b.txt"_s};
        // The state after both files reached /www/archive: "old b" is gone and b.txt holds the
        // moved file's contents.
        const Site intoArchive{{u"/www/archive/a.txt"_s, "a"}, {u"/www/archive/b.txt"_s, "b"}};
        // A server that replaces on rename lands b.txt directly on the old file.
        QTest::newRow("conflict, rename replaces")
            << u"/www/archive"_s << RenameOver::Replaces << Faults{} << 2 << QString()
            << intoArchive << moved(u"/www/archive"_s, both);
        // Even when the server refuses to rename onto a file, the result matches the previous row.
        // The old file has to step aside before b arrives and is removed afterwards.
        QTest::newRow("conflict, rename refused onto a file")
            << u"/www/archive"_s << RenameOver::Refuses << Faults{} << 2 << QString() << intoArchive
            << moved(u"/www/archive"_s, both);
        // The reason told is the refusal that stopped the move.
        QTest::newRow("conflict, the file in the way cannot step aside")
            << u"/www/archive"_s << RenameOver::Refuses
            << Faults{{Op::Rename, u"/www/archive/b.txt"_s}} << 1
            << u"1 fichier n'a pas pu être déplacé : b.txt — 550 Permission denied."_s
            << Site{{u"/www/archive/a.txt"_s, "a"},
                    {u"/www/b.txt"_s, "b"},
                    {u"/www/archive/b.txt"_s, "old b"}}
            << moved(u"/www/archive"_s, {u"a.txt"_s});
        // The file in the way is put back: what the user hears of is the refusal, not that.
        QTest::newRow("conflict, the moved file refused its place")
            << u"/www/archive"_s << RenameOver::Refuses << Faults{{Op::Rename, u"/www/b.txt"_s}}
            << 1 << u"1 fichier n'a pas pu être déplacé : b.txt — 550 Permission denied."_s
            << Site{{u"/www/archive/a.txt"_s, "a"},
                    {u"/www/b.txt"_s, "b"},
                    {u"/www/archive/b.txt"_s, "old b"}}
            << moved(u"/www/archive"_s, {u"a.txt"_s});
        // An empty destination means the top folder. Files land at /a.txt and /b.txt, the journal
        // shows "/", and the old archive file is never touched.
        QTest::newRow("to the top folder")
            << QString() << RenameOver::Refuses << Faults{} << 2 << QString()
            << Site{{u"/a.txt"_s, "a"}, {u"/b.txt"_s, "b"}, {u"/www/archive/b.txt"_s, "old b"}}
            << moved(u"/"_s, both);
    }
    void moveFiles() {
        QFETCH(QString, destination);
        QFETCH(RenameOver, renameOver);
        QFETCH(Faults, faults);
        MemorySession session;
        // Set before Prepare so the files are added to a session that already behaves this way.
        session.SetRenameOver(renameOver);
        Prepare(
            session,
            {{u"/www/a.txt"_s, "a"}, {u"/www/b.txt"_s, "b"}, {u"/www/archive/b.txt"_s, "old b"}},
            faults);
        // Collects each "from -> to" pair the callback reports.
        QStringList announced;

        const SiteChangeOutcome outcome = MoveFiles(
            session, m_context, u"/www"_s, destination, {u"a.txt"_s, u"b.txt"_s},
            [&](const QString& from, const QString& to) { announced << from + u" -> "_s + to; });

        // Both pairs are expected in every row, including rows where b's move fails. The callback
        // therefore reports each attempt, not each success.
        QCOMPARE(announced, QStringList({u"/www/a.txt -> "_s + destination + u"/a.txt"_s,
                                         u"/www/b.txt -> "_s + destination + u"/b.txt"_s}));
        QFETCH(int, done);
        QCOMPARE(outcome.done, done);
        QFETCH(QString, summary);
        QCOMPARE(outcome.Summary(u"déplacé"_s), summary);
        QFETCH(Site, after);
        QCOMPARE(session.Files(), after);
        QFETCH(QStringList, journal);
        QCOMPARE(JournalLines(), journal);
    }

    // The server, the tree, the cache file and the journal move together: all when the server
    // said yes, none otherwise.
    void folderChanges_data() {
        QTest::addColumn<FolderChange>("change");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("to");
        QTest::addColumn<Faults>("faults");
        QTest::addColumn<RemoteError>("error");
        QTest::addColumn<QStringList>("folders"); // on the server and in the tree afterwards
        QTest::addColumn<QStringList>("journal");
        // The folders that exist before any change: the top folder and the parents implied by
        // logo.png and /www/docs/old.
        const QStringList site{u"/"_s, u"/www"_s, u"/www/docs"_s, u"/www/docs/old"_s,
                               u"/www/img"_s};
        // Returns the starting folders plus added, minus removed, sorted. For example,
        // with({u"/www/new"}) gives the five starting folders with /www/new placed after /www/img.
        const auto with = [&](const QStringList& added, const QStringList& removed = {}) {
            QStringList folders = site + added;
            for (const QString& folder : removed)
                folders.removeOne(folder);
            folders.sort();
            return folders;
        };
        const QString www = u"/www"_s;
        const FolderChange add = FolderChange::Add;
        const FolderChange remove = FolderChange::Delete;
        const FolderChange rename = FolderChange::Rename;
        // One call per row keeps the streamed values in the column order declared above.
        const auto row = [](const char* name, FolderChange change, const QString& path,
                            const QString& to, const Faults& faults, RemoteError error,
                            const QStringList& folders, const QStringList& journal) {
            QTest::newRow(name) << change << path << to << faults << error << folders << journal;
        };
        row("add", add, u"/www/new"_s, {}, {}, RemoteError::None, with({u"/www/new"_s}),
            {Entry(www, SiteAction::kAddFolder, u"new"_s)});
        row("add, refused", add, u"/www/new"_s, {}, {{Op::MakeFolder, u"/www/new"_s}},
            RemoteError::Refused, site, {});
        // /www/img already exists, so the add is refused with no fault armed.
        row("add, already there", add, u"/www/img"_s, {}, {}, RemoteError::Refused, site, {});
        row("delete", remove, u"/www/docs/old"_s, {}, {}, RemoteError::None,
            with({}, {u"/www/docs/old"_s}),
            {Entry(u"/www/docs"_s, SiteAction::kDeleteFolder, u"old"_s)});
        // /www/img holds logo.png, so the delete is refused although no fault is armed.
        row("delete, not empty", remove, u"/www/img"_s, {}, {}, RemoteError::Refused, site, {});
        // Renaming a folder carries its subfolder along: both /www/docs and /www/docs/old are
        // replaced by their /www/papers paths.
        row("rename", rename, u"/www/docs"_s, u"/www/papers"_s, {}, RemoteError::None,
            with({u"/www/papers"_s, u"/www/papers/old"_s}, {u"/www/docs"_s, u"/www/docs/old"_s}),
            {Entry(www, SiteAction::kRenameFolder, u"docs -> papers"_s)});
        // A rename into another parent is journalled as a move. The folder name comes first,
        // followed by the old and new parent folders.
        row("move", rename, u"/www/docs/old"_s, u"/www/img/old"_s, {}, RemoteError::None,
            with({u"/www/img/old"_s}, {u"/www/docs/old"_s}),
            {Entry(u"old"_s, SiteAction::kMoveFolder, u"/www/docs -> /www/img"_s)});
        // A move into the top folder shows its new parent as "/".
        row("move to the top", rename, u"/www/img"_s, u"/img"_s, {}, RemoteError::None,
            with({u"/img"_s}, {u"/www/img"_s}),
            {Entry(u"img"_s, SiteAction::kMoveFolder, u"/www -> /"_s)});
        row("rename, refused", rename, u"/www/docs"_s, u"/www/papers"_s,
            {{Op::Rename, u"/www/docs"_s}}, RemoteError::Refused, site, {});
        // Refused before the server hears of it.
        row("rename onto a folder of the tree", rename, u"/www/docs"_s, u"/www/img"_s, {},
            RemoteError::Refused, site, {});
        // The target lies inside the folder being moved, so this is refused before anything is
        // sent.
        row("move into its own subfolder", rename, u"/www/docs"_s, u"/www/docs/old/docs"_s, {},
            RemoteError::Refused, site, {});
    }
    void folderChanges() {
        QFETCH(FolderChange, change);
        QFETCH(QString, path);
        QFETCH(QString, to);
        QFETCH(Faults, faults);
        MemorySession session;
        // logo.png yields /www/img, and AddFolder yields /www/docs/old, each with their parents.
        Prepare(session, {{u"/www/img/logo.png"_s, "png"}}, faults);
        session.AddFolder(u"/www/docs/old"_s);
        SiteTree tree;
        // The tree is built from the server's own folders. The top folder is passed to KeyOf as an
        // empty string, the same way the expected keys are made below.
        for (const QString& folder : session.Folders())
            tree.AddFlat(m_context.base.KeyOf(folder == u"/"_s ? QString() : folder));
        // The tree must be rebuilt before a change, since the change functions work on its built
        // shape.
        tree.Rebuild();
        SiteChangeOutcome outcome;

        RemoteResult result;
        switch (change) {
        case FolderChange::Add:
            result = AddFolder(session, m_context, tree, path, outcome);
            break;
        case FolderChange::Delete:
            result = DeleteFolder(session, m_context, tree, path, outcome);
            break;
        case FolderChange::Rename:
            result = RenameFolder(session, m_context, tree, path, to, outcome);
            break;
        }

        QFETCH(RemoteError, error);
        QCOMPARE(result.error, error);
        QFETCH(QStringList, folders);
        // The expected lists are sorted, matching the order Folders() returns for these rows.
        QCOMPARE(session.Folders(), folders);
        QStringList keys;
        for (const QString& folder : folders)
            keys << m_context.base.KeyOf(folder == u"/"_s ? QString() : folder);
        // Sorting makes the check ignore the tree's display order and compare only which folders
        // are shown.
        QStringList shown = tree.Keys();
        shown.sort();
        QCOMPARE(shown, keys);
        // The cache file is written once the server said yes, with the tree shown.
        QCOMPARE(QFile::exists(m_context.cachePath), result.Ok());
        if (result.Ok()) {
            SiteTree cached;
            // Reading the file back with no subdomain must give the same keys in the same order as
            // the tree. The file therefore follows the tree as shown.
            QCOMPARE(ReadSiteCache(m_context.cachePath, m_context.base.RootKey(), {}, cached),
                     SiteCacheRead::Loaded);
            QCOMPARE(cached.Keys(), tree.Keys());
            QVERIFY(outcome.cacheError.isEmpty());
        }
        QFETCH(QStringList, journal);
        QCOMPARE(JournalLines(), journal);
        // Among refusals with no fault armed, only the two rename rows are judged from the tree
        // alone. For those, the session must have logged no operation at all.
        if (error == RemoteError::Refused && faults.isEmpty() && change == FolderChange::Rename)
            QCOMPARE(session.Log(), QStringList());
    }

    // A CR, LF or NUL in a name would end the command there and run the rest as commands of
    // their own: every change refuses it before the server hears of anything.
    void unsafeNamesReachNothing_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("name");
        // Each of the seven change kinds is paired with each of the three unsafe names, giving 21
        // rows.
        for (const char* change : {"AddFolder", "DeleteFolder", "RenameFolder", "DeleteFiles",
                                   "RenameFile from", "RenameFile to", "MoveFiles"}) {
            QTest::addRow("%s, CR LF", change) << QString::fromLatin1(change) << u"x\r\nDELE a"_s;
            QTest::addRow("%s, LF", change) << QString::fromLatin1(change) << u"x\nRMD /www"_s;
            QTest::addRow("%s, NUL", change) << QString::fromLatin1(change) << u"x\u0000y"_s;
        }
    }
    void unsafeNamesReachNothing() {
        QFETCH(QString, change);
        QFETCH(QString, name);
        MemorySession session;
        // One file and one folder give a source for the renames and something a stray command
        // could reach.
        session.AddFile(u"/www/a"_s, "a");
        session.AddFolder(u"/www/d"_s);
        // Snapshots taken before the change; the checks at the end compare against them.
        const Site site = session.Files();
        const QStringList folders = session.Folders();
        SiteTree tree;
        // The tree is built straight from keys rather than from the server. A comparison with the
        // same list afterwards shows nothing was added or re-keyed.
        const QStringList keys{u"/Site"_s, u"/Site/www"_s, u"/Site/www/d"_s};
        tree.BuildFromKeys(keys);
        SiteChangeOutcome outcome;
        // The unsafe name is placed as a child of /www for the folder changes.
        const QString path = u"/www/"_s + name;

        RemoteResult result;
        if (change == u"AddFolder"_s) {
            result = AddFolder(session, m_context, tree, path, outcome);
        } else if (change == u"DeleteFolder"_s) {
            result = DeleteFolder(session, m_context, tree, path, outcome);
        } else if (change == u"RenameFolder"_s) {
            // The existing folder /www/d is the source, and the unsafe path is the target.
            result = RenameFolder(session, m_context, tree, u"/www/d"_s, path, outcome);
        } else if (change == u"RenameFile from"_s) {
            result = RenameFile(session, m_context, u"/www"_s, name, u"b"_s);
        } else if (change == u"RenameFile to"_s) {
            result = RenameFile(session, m_context, u"/www"_s, u"a"_s, name);
        } else {
            // The list-based changes report per-file refusals rather than a result. The single
            // refusal's reason is wrapped with Failure so the checks below treat all seven kinds
            // alike.
            outcome = change == u"DeleteFiles"_s
                          ? DeleteFiles(session, m_context, u"/www"_s, {name})
                          : MoveFiles(session, m_context, u"/www"_s, u"/"_s, {name});
            QCOMPARE(outcome.done, 0);
            QCOMPARE(outcome.refused.size(), 1);
            result = Failure(RemoteError::UnsafeName, outcome.refused.first().reason);
        }

        QCOMPARE(result.error, RemoteError::UnsafeName);
        // The message must begin with the French text for UnsafeName, whatever detail follows.
        QVERIFY2(result.message.startsWith(FrenchErrorText(RemoteError::UnsafeName)),
                 qPrintable(result.message));
        // A rename looks for a file of the new name first: that safe name alone is sent.
        QCOMPARE(session.Log(), change == u"RenameFile from"_s
                                    ? QStringList{u"SIZE /www/b (failed)"_s}
                                    : QStringList());
        // Files, folders, tree and journal must all be exactly as before the call.
        QCOMPARE(session.Files(), site);
        QCOMPARE(session.Folders(), folders);
        QCOMPARE(tree.Keys(), keys);
        QCOMPARE(JournalLines(), QStringList());
    }
};

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestSiteChanges)
#include "tst_sitechanges.moc"
