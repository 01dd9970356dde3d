// The safe operations over every kind of server behaviour, against a server in memory: a sent
// or moved file reaches its public name only whole, the version it replaces is never lost
// before the new one is in place, a failure says where each version is, and a received file
// replaces the local one only once whole.
#include "FileBytes.h"
#include "MemorySession.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

namespace {

using Site = MemorySession::Site;
using Faults = QList<MemorySession::Fault>;
using Op = MemorySession::Operation;
using RenameOver = RemoteCapabilities::RenameOver;

// Which operation a row performs: sending kNew to kTarget, or renaming kDraft onto it.
enum class Change { Upload, MoveFile };

const QString kTarget = u"/www/page.html"_s;
// The hidden name a new version is written under before it takes the public name.
const QString kPartial = u"/www/.page.html.kestrane-part"_s;
// The hidden name the version online is moved to while the new one takes its place.
const QString kAside = u"/www/.page.html.kestrane-old"_s;
const QString kDraft = u"/www/draft.html"_s;
const QByteArray kOld = "the version online";
const QByteArray kNew = "the new version, complete";
const QByteArray kDraftBytes = "the draft, moved";

QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(RenameOver)

class TestSafePublishing : public QObject {
    Q_OBJECT
private slots:
    // Upload and MoveFile put a file under kTarget; rows give the server's behaviour.
    void putInPlace_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<RenameOver>("renameOver");
        QTest::addColumn<Site>("before");
        QTest::addColumn<Faults>("faults");
        QTest::addColumn<qint64>("cancelAt"); // bytes sent when the user cancels; -1: never
        QTest::addColumn<Site>("after");
        QTest::addColumn<RemoteError>("error");
        QTest::addColumn<QStringList>("told"); // what the message must say

        const RenameOver replaces = RenameOver::Replaces;
        const RenameOver refuses = RenameOver::Refuses;
        const Faults none;
        const Faults noRenames{{Op::Rename, u"*"_s}};
        // Adds one row. cancelAt comes last so that rows can omit it, but it is streamed after
        // faults to match the column order.
        const auto row = [](const char* name, Change change, RenameOver over, const Site& before,
                            const Faults& faults, const Site& after,
                            RemoteError error = RemoteError::None, const QStringList& told = {},
                            qint64 cancelAt = -1) {
            QTest::newRow(name) << change << over << before << faults << cancelAt << after << error
                                << told;
        };
        const Change up = Change::Upload;
        // A Site maps each file path on the server to its bytes.
        const Site online{{kTarget, kOld}};
        const Site sent{{kTarget, kNew}};

        row("replacing rename, new file", up, replaces, {}, none, sent);
        row("replacing rename, file online", up, replaces, online, none, sent);
        // When renaming over an existing file is refused, the rows expect the same end result,
        // with nothing left under kAside.
        row("rename refused onto a file", up, refuses, online, none, sent);
        // A stale kAside from an earlier run is cleared as well.
        row("... an old version left aside by an earlier run", up, refuses,
            {{kTarget, kOld}, {kAside, "stale"}}, none, sent);
        // The store onto the stale temporary name is refused once, yet the send still succeeds and
        // nothing is left under kPartial.
        row("... a temporary file left by an earlier run, not written over", up, refuses,
            {{kTarget, kOld}, {kPartial, "stale"}},
            {{Op::Store, kPartial, RemoteError::Refused, 1}}, sent);
        // With every rename refused, the rows expect the new version to reach the public name all
        // the same.
        row("renames refused, file online", up, replaces, online, noRenames, sent);
        row("renames refused, new file", up, replaces, {}, noRenames, sent);
        // If the store under the public name is refused too, the old version stays online and the
        // whole new one waits under kPartial; the message names that file and says the online
        // version is unchanged.
        row("renames refused, the file not written over", up, replaces, online,
            noRenames + Faults{{Op::Store, kTarget}}, {{kTarget, kOld}, {kPartial, kNew}},
            RemoteError::NotReplaced, {u"« .page.html.kestrane-part »"_s, u"inchangée"_s});
        // The expected site shows the temporary file deleted after a store that broke off, leaving
        // only the old version.
        row("store fails midway", up, replaces, online,
            {{Op::Store, kPartial, RemoteError::ConnectionLost, 1, 10}}, online,
            RemoteError::ConnectionLost,
            {u"La version en ligne de « page.html » est inchangée."_s});
        // If that deletion fails as well, kPartial keeps the first 10 bytes of kNew, and the
        // message warns that it may be left.
        row("store fails midway, the partial file left", up, replaces, online,
            {{Op::Store, kPartial, RemoteError::ConnectionLost, 1, 10},
             {Op::DeleteFile, kPartial, RemoteError::ConnectionLost}},
            {{kTarget, kOld}, {kPartial, kNew.left(10)}}, RemoteError::ConnectionLost,
            {u"inchangée"_s, u"« .page.html.kestrane-part », est peut-être restée"_s});
        row("store fails midway, new file", up, replaces, {},
            {{Op::Store, kPartial, RemoteError::ConnectionLost, 1, 10}}, {},
            RemoteError::ConnectionLost);
        // The user cancels once 8 bytes are sent, and the online version is untouched.
        row("cancel during the store", up, refuses, online, none, online, RemoteError::Cancelled,
            {}, 8);
        // The rename of kPartial onto the public name is refused, so the old version returns from
        // kAside and the new one stays under kPartial; the message quotes the server's reply.
        row("new version refused its place, the old one put back", up, refuses, online,
            {{Op::Rename, kPartial}}, {{kTarget, kOld}, {kPartial, kNew}}, RemoteError::NotReplaced,
            {u"conservée"_s, u"« .page.html.kestrane-part »"_s, u"550 Permission denied."_s});
        // When the old version cannot come back either, no file holds the public name, but both
        // versions are kept and the message names them.
        row("... and the old one refused its way back", up, refuses, online,
            {{Op::Rename, kPartial}, {Op::Rename, kAside}}, {{kAside, kOld}, {kPartial, kNew}},
            RemoteError::NotReplaced,
            {u"« .page.html.kestrane-old »"_s, u"« .page.html.kestrane-part »"_s});
        // The new version is in place: the old copy left aside is only clutter, hidden, and the
        // next send clears it.
        row("old version aside cannot be deleted", up, refuses, online, {{Op::DeleteFile, kAside}},
            {{kTarget, kNew}, {kAside, kOld}});

        const Change move = Change::MoveFile;
        const Site both{{kDraft, kDraftBytes}, {kTarget, kOld}};
        const Site moved{{kTarget, kDraftBytes}};
        row("move, replacing rename", move, replaces, both, none, moved);
        row("move, rename refused onto a file", move, refuses, both, none, moved);
        row("move, new name", move, refuses, {{kDraft, kDraftBytes}}, none, moved);
        // A move has no fallback when renames fail: both files stay as they were and the error is
        // Refused.
        row("move, renames refused", move, replaces, both, noRenames, both, RemoteError::Refused);
        row("move, refused its place, the old one put back", move, refuses, both,
            {{Op::Rename, kDraft}}, both, RemoteError::Refused);
        row("move, old version aside cannot be deleted", move, refuses, both,
            {{Op::DeleteFile, kAside}}, {{kTarget, kDraftBytes}, {kAside, kOld}});
        // With no draft to move, the file online stays and the error is Refused.
        row("move of a missing file", move, refuses, online, none, online, RemoteError::Refused);
        // Nothing is to be moved: the file online must not even step aside.
        row("move of a missing file, nothing would come back", move, refuses, online,
            {{Op::Rename, kAside}}, online, RemoteError::Refused);
    }
    void putInPlace() {
        QFETCH(Change, change);
        QFETCH(RenameOver, renameOver);
        QFETCH(Site, before);
        QFETCH(Faults, faults);
        QFETCH(qint64, cancelAt);
        MemorySession session;
        session.AddFolder(u"/www"_s);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            session.AddFile(it.key(), it.value());
        session.SetRenameOver(renameOver);
        for (const MemorySession::Fault& fault : faults)
            session.FailOn(fault);

        // After every operation: the public name holds a whole version, old or new, and the
        // old one is still somewhere until the new one holds the name.
        const QByteArray incoming = change == Change::Upload ? kNew : before.value(kDraft);
        // old is empty when the target did not exist before, so then any content under the public
        // name other than the incoming bytes is a violation.
        const std::optional<QByteArray> old =
            before.contains(kTarget) ? std::optional(before.value(kTarget)) : std::nullopt;
        bool inPlace = false;
        QStringList violations;
        // Called with the log line of each operation, it checks the files as they stand at that
        // moment.
        session.onOperation = [&](const QString& line) {
            const Site& now = session.Files();
            if (now.contains(kTarget) && now.value(kTarget) != incoming &&
                now.value(kTarget) != old)
                violations << line + u": the public name holds "_s +
                                  QString::fromUtf8(now.value(kTarget));
            // inPlace latches: once the incoming bytes have held the public name, the old version
            // may disappear.
            inPlace = inPlace || now.value(kTarget) == incoming;
            if (old && !inPlace && !now.values().contains(*old))
                violations << line + u": the old version is gone before the new one is in"_s;
        };

        RemoteResult result;
        if (change == Change::Upload) {
            QBuffer source;
            source.setData(kNew);
            source.open(QIODevice::ReadOnly);
            // The progress callback asks for cancellation once the bytes sent reach cancelAt; the
            // store then ends as failed in the log.
            result =
                session.Upload(source, kNew.size(), kTarget, [&](const TransferProgress& step) {
                    if (cancelAt >= 0 && step.fileBytesDone >= cancelAt)
                        session.RequestCancel();
                });
        } else {
            result = session.MoveFile(kDraft, kTarget);
        }

        // Violations are gathered during the run and reported together, each with the operation
        // that caused it.
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(u'\n')));
        QFETCH(Site, after);
        QCOMPARE(session.Files(), after);
        QFETCH(RemoteError, error);
        QCOMPARE(result.error, error);
        QFETCH(QStringList, told);
        // Every phrase in told must appear in the message; an empty told checks nothing.
        for (const QString& words : told)
            QVERIFY2(result.message.contains(words), qPrintable(result.message));
        if (cancelAt >= 0) {
            // Once cancelled, only the clean-up of the temporary file reaches the server.
            const QStringList log = session.Log();
            // Everything logged after the failed store must be exactly one deletion of kPartial.
            QCOMPARE(log.mid(log.indexOf(u"STORE "_s + kPartial + u" (failed)"_s) + 1),
                     QStringList{u"DELETE "_s + kPartial});
        }
    }

    // Each row starts with a local file holding "the local copy" and with kNew on the server under
    // kTarget.
    void downloadToFile_data() {
        QTest::addColumn<Faults>("faults");
        QTest::addColumn<qint64>("cancelAt");
        QTest::addColumn<RemoteError>("error");
        QTest::addColumn<QString>("told");
        const Faults none;
        QTest::newRow("whole file") << none << qint64(-1) << RemoteError::None << QString();
        QTest::newRow("connection lost midway")
            << Faults{{Op::Retrieve, kTarget, RemoteError::ConnectionLost, 1, 8}} << qint64(-1)
            << RemoteError::ConnectionLost << QString();
        // A transfer that the server ends early with no error is reported as a lost connection.
        QTest::newRow("server ends the transfer early without a word")
            << Faults{{Op::Retrieve, kTarget, RemoteError::None, 1, 8}} << qint64(-1)
            << RemoteError::ConnectionLost << u"avant la fin du fichier"_s;
        QTest::newRow("cancel midway") << none << qint64(8) << RemoteError::Cancelled << QString();
        // A file whose information was given but whose retrieval fails is reported as refused, not
        // as missing.
        QTest::newRow("file whose size was given, not sent")
            << Faults{{Op::Retrieve, kTarget, RemoteError::NotFound, 1}} << qint64(-1)
            << RemoteError::Refused << u"refusé d'envoyer le fichier"_s;
        // Only when the file information also fails is the error NotFound.
        QTest::newRow("missing file") << Faults{{Op::FileInfo, kTarget, RemoteError::NotFound},
                                                {Op::Retrieve, kTarget, RemoteError::NotFound}}
                                      << qint64(-1) << RemoteError::NotFound << QString();
    }
    void downloadToFile() {
        QFETCH(Faults, faults);
        QFETCH(qint64, cancelAt);
        QTemporaryDir local;
        const QString localPath = local.filePath(u"page.html"_s);
        QVERIFY(WriteFileBytes(localPath, "the local copy"));
        MemorySession session;
        session.AddFile(kTarget, kNew);
        for (const MemorySession::Fault& fault : faults)
            session.FailOn(fault);

        const RemoteResult result =
            session.DownloadToFile(kTarget, localPath, [&](const TransferProgress& step) {
                if (cancelAt >= 0 && step.fileBytesDone >= cancelAt)
                    session.RequestCancel();
            });

        QFETCH(RemoteError, error);
        QCOMPARE(result.error, error);
        QFETCH(QString, told);
        // A null told matches any message, because QString::contains of a null string is true.
        QVERIFY2(result.message.contains(told), qPrintable(result.message));
        // The local file is the old one or the whole new one, and nothing is left beside it.
        QCOMPARE(FileBytes(localPath), result.Ok() ? kNew : QByteArray("the local copy"));
        // The listing includes hidden files, so a leftover temporary file beside page.html would
        // fail this check.
        QCOMPARE(FilesIn(local.path()), QStringList{u"page.html"_s});
        // Downloading never changes the server's files.
        QCOMPARE(session.Files(), Site({{kTarget, kNew}}));
    }
};

QTEST_GUILESS_MAIN(TestSafePublishing)
#include "tst_safepublishing.moc"
