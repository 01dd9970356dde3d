// The safe operations of every session, written once over the transport's operations: a sent
// file appears under its name only when complete, a file moved onto another never loses
// either, a received file replaces the local one only when whole.
#include "remote/RemoteNames.h"
#include "remote/RemoteSession.h"
#include "settings/AtomicFile.h"
#include "text/PathHelpers.h"

#include <QFile>

namespace kestrane {

namespace {

// Time allowed to clean up after a failure that was not a cancel (deleting a temporary file
// over a fresh connection to a server that may be gone).
constexpr int kCleanupMs = 3000;

QString NameOf(const QString& path) {
    return VisibleName(LastComponent(path, QLatin1Char('/')));
}

} // namespace

RemoteResult RemoteSession::Append(QIODevice&, qint64, const QString&, const ProgressFn&,
                                   bool* dataSent) {
    if (dataSent)
        *dataSent = false;
    return Failure(RemoteError::Refused);
}

RemoteResult RemoteSession::RetrieveFrom(const QString&, qint64, const WriteFn&, const ProgressFn&,
                                         qint64) {
    return Failure(RemoteError::Refused);
}

bool RemoteSession::IsCut(const RemoteResult& result) {
    return result.error == RemoteError::ConnectionLost || result.error == RemoteError::TimedOut;
}

RemoteResult RemoteSession::Resume(QIODevice& source, qint64 size, const QString& partial,
                                   const ProgressFn& progress, const RemoteResult& cut) {
    // What the server kept; the session logs in again when the cut took the connection.
    qint64 kept = -1;
    QDateTime modified;
    if (!FileInfo(partial, kept, modified).Ok() || kept < 0 || kept > size || !source.seek(kept))
        return cut;
    m_transcript.Add(Transcript::Kind::Note,
                     QStringLiteral("Envoi repris à l'octet %1 de %2").arg(kept).arg(size));
    // The progress goes on from where the cut left it.
    const ProgressFn shifted = [&progress, kept](TransferProgress step) {
        step.callBytesDone += kept;
        step.fileBytesDone += kept;
        if (progress)
            progress(step);
    };
    bool dataSent = false;
    if (kept < size) {
        if (RemoteResult appended = Append(source, size - kept, partial, shifted, &dataSent);
            !appended.Ok())
            return appended.error == RemoteError::Refused ? cut : appended;
    }
    // Whole, or not put in place.
    qint64 now = -1;
    if (const RemoteResult checked = FileInfo(partial, now, modified); !checked.Ok())
        return checked;
    if (now != size)
        return Failure(RemoteError::ConnectionLost,
                       QStringLiteral("L'envoi repris n'a pas donné le fichier entier (%1 octets "
                                      "sur %2).")
                           .arg(now)
                           .arg(size));
    // And the same bytes, where the server can tell its checksum.
    QCryptographicHash::Algorithm algorithm = QCryptographicHash::Sha256;
    QByteArray onServer;
    if (!Checksum(partial, algorithm, onServer).Ok())
        return {};
    QCryptographicHash here(algorithm);
    if (!source.seek(0) || !here.addData(&source) || here.result() != onServer)
        return Failure(RemoteError::Protocol,
                       QStringLiteral("Après la reprise de l'envoi, le fichier reçu par le "
                                      "serveur diffère du fichier local (somme de contrôle) : il "
                                      "n'a pas été mis en ligne."));
    return {};
}

RemoteResult RemoteSession::Checksum(const QString&, QCryptographicHash::Algorithm&,
                                     QByteArray& digest) {
    digest.clear();
    return Failure(RemoteError::Refused);
}

bool RemoteSession::Exists(const QString& path) {
    qint64 size = -1;
    QDateTime modified;
    return FileInfo(path, size, modified).Ok();
}

bool RemoteSession::DiscardQuietly(const QString& path) {
    Shield shield(*this, Cancelled() ? kAfterCancelMs : kCleanupMs);
    const QStringList replies = ReplyMemory();
    const RemoteResult deleted = DeleteFile(path);
    SetReplyMemory(replies); // what the user hears of is the failure, not the clean-up
    return deleted.Ok() || deleted.error == RemoteError::NotFound;
}

int RemoteSession::ExistingMode(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0    ? QString()
                           : slash == 0 ? QStringLiteral("/")
                                        : path.left(slash);
    const QString name = path.mid(slash + 1);
    RemoteEntries entries;
    if (!List(folder.isEmpty() ? QStringLiteral(".") : folder, entries, EmptyListing::Accept).Ok())
        return -1;
    for (const RemoteEntry& entry : std::as_const(entries)) {
        if (entry.name == name && entry.kind == RemoteEntry::Kind::File)
            return entry.mode;
    }
    return -1;
}

RemoteResult RemoteSession::Upload(const QString& localPath, const QString& remotePath,
                                   const ProgressFn& progress, int keepMode) {
    if (const RemoteResult refused = Begin({remotePath}, NameUse::InAddress); !refused.Ok())
        return refused;
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Failure(RemoteError::LocalFile, FrenchErrorText(RemoteError::LocalFile) +
                                                   QLatin1Char('\n') + file.errorString());
    return Upload(file, file.size(), remotePath, progress, keepMode);
}

RemoteResult RemoteSession::Upload(QIODevice& source, qint64 size, const QString& remotePath,
                                   const ProgressFn& progress, int keepMode) {
    if (const RemoteResult login = Begin({remotePath}, NameUse::InAddress); !login.Ok())
        return login;
    if (keepMode == kLookUpMode)
        keepMode = ExistingMode(remotePath);
    const QString& target = remotePath;
    const QString partial = HiddenBeside(target, kPartialSuffix);
    bool dataSent = false;
    RemoteResult result = Store(source, size, partial, progress, &dataSent);
    // A server that will not write over an existing file refuses a temporary file left by an
    // earlier run: that one is ours to delete, and the send is tried once more.
    if (result.error == RemoteError::Refused && !dataSent && !Cancelled() && source.seek(0)) {
        DiscardQuietly(partial);
        result = Store(source, size, partial, progress, &dataSent);
    }
    // A send cut by the network goes on from what reached the server, a few times at most (once
    // after a stall: a server that went silent should not hold the run several times over); the
    // temporary file is then checked whole before it takes the name.
    for (int attempt = 0; !result.Ok() && dataSent && IsCut(result) && !Cancelled() &&
                          attempt < (result.error == RemoteError::TimedOut ? 1 : kResumeAttempts);
         ++attempt)
        result = Resume(source, size, partial, progress, result);
    if (!result.Ok()) {
        const bool discarded = DiscardQuietly(partial);
        if (result.error != RemoteError::Cancelled && dataSent) {
            // Where each version is: the one online was never touched.
            result.message += QStringLiteral("\nLa version en ligne de « %1 » est inchangée.")
                                  .arg(NameOf(target));
            if (!discarded)
                result.message += QStringLiteral(" Une copie incomplète, « %1 », est peut-être "
                                                 "restée sur le serveur ; le prochain envoi de ce "
                                                 "fichier la remplacera.")
                                      .arg(NameOf(partial));
        }
        return result;
    }
    {
        // The file is complete: putting it in place is finished even when a cancel comes now.
        Shield shield(*this, -1);
        // The version it replaces keeps its permissions (an executable script, a private
        // file), before the name is taken; a server that refuses leaves its default.
        if (keepMode >= 0) {
            const QStringList replies = ReplyMemory();
            SetMode(partial, keepMode);
            SetReplyMemory(replies);
        }
        if (Rename(partial, target).Ok())
            return {};
    }
    return PutInPlace(source, size, target, partial, progress);
}

// The complete new file waits under `partial`; the server refused to rename it onto `target`.
// Whatever happens here, one complete version stays under the target's name.
RemoteResult RemoteSession::PutInPlace(QIODevice& source, qint64 size, const QString& target,
                                       const QString& partial, const ProgressFn& progress) {
    const QString aside = HiddenBeside(target, kAsideSuffix);
    RemoteResult cause; // the refusal the message tells of
    const auto failed = [&](const QString& why) {
        RemoteResult result = Failure(RemoteError::NotReplaced, why);
        result.reply = cause.reply;
        result.curlCode = cause.curlCode;
        const QString reply = LastResponse().trimmed();
        if (cause.reply >= 400 && !reply.isEmpty())
            result.message += QStringLiteral("\nRéponse du serveur : ") + reply;
        return result;
    };
    const QString name = NameOf(target);
    const QString partialName = NameOf(partial);
    {
        // Once begun, moving the versions around is finished even when a cancel comes.
        Shield shield(*this, -1);
        // A server that will not rename onto an existing file: move the live version aside,
        // put the new one in its place, then let the old one go. An old version left aside by
        // an earlier run that stopped half-way is in the way; it goes first, but only while
        // the live version is there.
        bool movedAside = Rename(target, aside).Ok();
        if (!movedAside && Exists(aside) && Exists(target) && DeleteFile(aside).Ok())
            movedAside = Rename(target, aside).Ok();
        if (movedAside) {
            cause = Rename(partial, target);
            if (cause.Ok()) {
                DiscardQuietly(aside);
                return {};
            }
            const RemoteResult refused = failed(QString());
            if (Rename(aside, target).Ok()) {
                RemoteResult kept = refused;
                kept.message = QStringLiteral("Le serveur a refusé de mettre la nouvelle version "
                                              "de « %1 » à sa place : la version en ligne est "
                                              "conservée, la nouvelle est sur le serveur sous le "
                                              "nom « %2 ».")
                                   .arg(name, partialName) +
                               refused.message;
                return kept;
            }
            return failed(QStringLiteral("Le serveur a refusé de mettre la nouvelle version de "
                                         "« %1 » à sa place, puis d'y remettre l'ancienne : "
                                         "l'ancienne version est sur le serveur sous le nom "
                                         "« %2 », la nouvelle sous le nom « %3 ».")
                              .arg(name, NameOf(aside), partialName));
        }
    }
    // A server that refuses renames altogether: send again, straight onto the name, and keep
    // the complete copy until that succeeded.
    if (Cancelled() || !source.seek(0)) {
        return failed(QStringLiteral("Le serveur refuse de renommer les fichiers : la nouvelle "
                                     "version de « %1 » est sur le serveur sous le nom « %2 », "
                                     "la version en ligne est inchangée.")
                          .arg(name, partialName));
    }
    bool dataSent = false;
    cause = Store(source, size, target, progress, &dataSent);
    if (!cause.Ok()) {
        return failed(dataSent ? QStringLiteral("Le serveur refuse de renommer les fichiers et "
                                                "l'envoi direct de « %1 » a échoué : le fichier "
                                                "en ligne peut être incomplet ; la nouvelle "
                                                "version complète est sur le serveur sous le nom "
                                                "« %2 ».")
                                     .arg(name, partialName)
                               : QStringLiteral("Le serveur refuse de renommer les fichiers et "
                                                "d'écrire sur « %1 » : la version en ligne est "
                                                "inchangée ; la nouvelle version est sur le "
                                                "serveur sous le nom « %2 ».")
                                     .arg(name, partialName));
    }
    DiscardQuietly(partial);
    return {};
}

RemoteResult RemoteSession::MoveFile(const QString& from, const QString& to) {
    const RemoteResult refused = Rename(from, to);
    if (refused.Ok() || refused.error != RemoteError::Refused)
        return refused;
    if (!Exists(to) || !Exists(from))
        return refused; // refused for another reason than a file in the way
    const QString aside = HiddenBeside(to, kAsideSuffix);
    // Once the file in the way has moved, the versions are put right even after a cancel.
    Shield shield(*this, -1);
    if (!Rename(to, aside).Ok())
        return refused;
    const RemoteResult moved = Rename(from, to);
    if (moved.Ok()) {
        DiscardQuietly(aside);
        return moved;
    }
    // Putting the file back is a clean-up: the reply the user hears of is the refusal.
    const QStringList replies = ReplyMemory();
    Rename(aside, to);
    SetReplyMemory(replies);
    return moved;
}

RemoteResult RemoteSession::Download(const QString& remotePath, const WriteFn& write,
                                     const ProgressFn& progress) {
    if (const RemoteResult refused = Begin({remotePath}, NameUse::InAddress); !refused.Ok())
        return refused;
    qint64 size = -1;
    QDateTime ignored;
    // The size first, so that progress can be told as a share of the file. A server that will
    // not tell it still sends the file, which is then judged by the end of the transfer.
    const RemoteResult info = FileInfo(remotePath, size, ignored);
    if (!info.Ok() && (Cancelled() || !IsConnected()))
        return info;
    // Where the server tells checksums, what arrives is hashed on the way, so that a transfer
    // resumed after a cut can be checked whole.
    const std::optional<QCryptographicHash::Algorithm> algorithm = Capabilities().checksum;
    std::optional<QCryptographicHash> hashed;
    if (algorithm)
        hashed.emplace(*algorithm);
    qint64 received = 0;
    const WriteFn counted = [&write, &received, &hashed](const char* data, qsizetype length) {
        received += length;
        if (hashed)
            hashed->addData(QByteArrayView(data, length));
        return write(data, length);
    };
    bool resumed = false;
    RemoteResult result = Retrieve(remotePath, counted, progress, size);
    // A transfer cut by the network (or ended before the size the server gave) goes on from the
    // byte it reached, a few times at most (once after a stall).
    for (int attempt = 0; attempt < (result.error == RemoteError::TimedOut ? 1 : kResumeAttempts);
         ++attempt) {
        const bool shortOfSize = result.Ok() && size >= 0 && received < size;
        if (Cancelled() || received <= 0 || !(shortOfSize || IsCut(result)))
            break;
        m_transcript.Add(Transcript::Kind::Note,
                         QStringLiteral("Réception reprise à l'octet %1").arg(received));
        const qint64 from = received;
        const ProgressFn shifted = [&progress, from, size](TransferProgress step) {
            step.callBytesDone += from;
            step.fileBytesDone += from;
            if (size > 0) {
                step.fileSize = size;
                step.percent = static_cast<int>(step.fileBytesDone * 100 / size);
            }
            if (progress)
                progress(step);
        };
        const RemoteResult again = RetrieveFrom(remotePath, from, counted, shifted, size);
        if (again.error == RemoteError::Refused && received == from)
            break; // nothing resumes here: the cut stands
        result = again;
        resumed = true;
    }
    // The server gave the file's size, so it has the file: that it will not send it is a
    // refusal, whatever the transport called it.
    if (result.error == RemoteError::NotFound && info.Ok()) {
        result.error = RemoteError::Refused;
        result.message = QStringLiteral("Le serveur a refusé d'envoyer le fichier.");
        if (result.reply >= 400)
            result.message += QStringLiteral("\nRéponse du serveur : ") + LastResponse().trimmed();
    }
    if (result.Ok() && size >= 0 && received < size) {
        result = Failure(RemoteError::ConnectionLost,
                         QStringLiteral("Le transfert s'est arrêté avant la fin du fichier."));
    }
    if (result.Ok() && resumed && hashed)
        return CheckResumedDownload(remotePath, *algorithm, hashed->result());
    return result;
}

// The pieces of a resumed download, put end to end, against the server's checksum of its file.
RemoteResult RemoteSession::CheckResumedDownload(const QString& remotePath,
                                                 QCryptographicHash::Algorithm algorithm,
                                                 const QByteArray& received) {
    QCryptographicHash::Algorithm told = algorithm;
    QByteArray onServer;
    if (!Checksum(remotePath, told, onServer).Ok() || told != algorithm)
        return {}; // the size was right; nothing more can be told
    if (onServer == received)
        return {};
    return Failure(RemoteError::Protocol,
                   QStringLiteral("Après la reprise de la réception, le fichier reçu diffère de "
                                  "celui du serveur (somme de contrôle) : il n'a pas été gardé."));
}

RemoteResult RemoteSession::DownloadToFile(const QString& remotePath, const QString& localPath,
                                           const ProgressFn& progress, LocalCopy kind) {
    // The file arrives beside its target and replaces it only once whole. A file the user keeps
    // is forced to the disk before it replaces the old one; a scratch copy is not.
    WholeFileWriter file(localPath,
                         kind == LocalCopy::Kept ? FileAccess::Ordinary : FileAccess::Private);
    bool writeFailed = false;
    const auto localFailure = [&file] {
        return Failure(RemoteError::LocalFile, FrenchErrorText(RemoteError::LocalFile) +
                                                   QLatin1Char('\n') + file.ErrorString());
    };
    const RemoteResult result = Download(
        remotePath,
        [&](const char* data, qsizetype size) {
            if ((!file.IsOpen() && !file.Open()) || !file.Write(data, size)) {
                writeFailed = true;
                return false;
            }
            return true;
        },
        progress);
    if (writeFailed)
        return localFailure();
    if (!result.Ok())
        return result;
    if (!file.IsOpen() && !file.Open()) // an empty remote file
        return localFailure();
    if (!file.Commit(kind == LocalCopy::Kept ? WholeFileWriter::Sync::Yes
                                             : WholeFileWriter::Sync::No))
        return localFailure();
    return result;
}

} // namespace kestrane
