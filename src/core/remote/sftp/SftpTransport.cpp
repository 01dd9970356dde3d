#include "remote/sftp/SftpTransport.h"

#include "remote/ListingParser.h"

#include <QFile>
#include <QUrl>
#include <memory>

namespace kestrane {

namespace {

constexpr qint64 kIdleBeforeRetryMs = 5000;

// Failures after which the SSH session is still good for the next operation.
bool KeepsConnection(int code) {
    switch (code) {
    case CURLE_OK:
    case CURLE_QUOTE_ERROR:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_DISK_FULL:
    case CURLE_REMOTE_FILE_EXISTS:
        return true;
    default:
        return false;
    }
}

// Failures that a server closing an idle session produces on the next operation.
bool StaleConnection(int code) {
    return code == CURLE_OPERATION_TIMEDOUT || code == CURLE_SEND_ERROR ||
           code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING || code == CURLE_SSH;
}

// A path inside one of libcurl's SFTP commands: quoted, its quotes and backslashes escaped.
QString Quoted(const QString& path) {
    QString text = path;
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// What libcurl said of a failed SFTP command: "rm command failed: Permission denied" gives the
// server's words.
QString ServerStatus(const QString& error) {
    const qsizetype colon = error.lastIndexOf(QLatin1String(": "));
    return colon < 0 ? error.trimmed() : error.mid(colon + 2).trimmed();
}

} // namespace

struct SftpTransport::Operation {
    QString path; // absolute server path; empty: the account's start folder
    bool folder = false;
    QString verb; // what the transcript calls it, as the sftp command line would
    CurlDriver::Request request;
};

SftpTransport::SftpTransport(RemoteSettings settings)
    : RemoteSession(std::move(settings)), m_driver(*this, m_settings, m_transcript),
      m_hostKey(m_settings.pinnedFingerprint), m_keyFile(QFile::encodeName(m_settings.keyFile)),
      m_passphrase(m_settings.keyPassphrase.toUtf8()) {}

SftpTransport::~SftpTransport() {
    StopWaking(); // before the driver goes
}

RemoteCapabilities SftpTransport::Capabilities() const {
    RemoteCapabilities capabilities;
    capabilities.renameOver = RemoteCapabilities::RenameOver::Refuses;
    return capabilities;
}

QByteArray SftpTransport::UrlFor(const QString& absolutePath, bool folder) const {
    if (m_urlPrefix.isEmpty()) {
        const QString& host = m_settings.host;
        QByteArray prefix = "sftp://";
        prefix += host.contains(QLatin1Char(':')) ? '[' + host.toUtf8() + ']' : QUrl::toAce(host);
        if (m_settings.port > 0)
            prefix += ':' + QByteArray::number(m_settings.port);
        m_urlPrefix = prefix;
    }
    if (absolutePath.isEmpty())
        return m_urlPrefix + "/~/"; // the account's start folder, whatever it is
    QByteArray url = m_urlPrefix;
    const QStringList parts = absolutePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts)
        url += '/' + QUrl::toPercentEncoding(part);
    if (folder || parts.isEmpty())
        url += '/';
    return url;
}

QString SftpTransport::OnServer(const QString& shown) const {
    if (m_start == QLatin1String("/"))
        return shown;
    return shown == QLatin1String("/") ? m_start : m_start + shown;
}

RemoteResult SftpTransport::Perform(Operation& operation) {
    const bool wasIdle = m_connected && m_idle.isValid() && m_idle.elapsed() > kIdleBeforeRetryMs;
    RemoteResult result = PerformOnce(operation);
    // A server that closed the session while it was idle fails the next operation once.
    if (wasIdle && StaleConnection(result.curlCode) && !Cancelled() &&
        !operation.request.dataStarted) {
        if (operation.request.upload)
            operation.request.upload->seek(0);
        result = PerformOnce(operation);
    }
    m_idle.start();
    return result;
}

RemoteResult SftpTransport::PerformOnce(Operation& operation) {
    CurlDriver::Request& request = operation.request;
    // The last guard before the wire: no command may carry a line break or a NUL.
    const auto unsafe = [](const QString& text) {
        return !IsCommandSafe(text);
    };
    if (unsafe(operation.path) || std::any_of(request.quote.cbegin(), request.quote.cend(), unsafe))
        return Failure(RemoteError::UnsafeName);
    const QString onServer = operation.path.isEmpty() ? QString() : OnServer(operation.path);
    request.url = UrlFor(onServer, operation.folder);
    request.watchSend = false;
    if (!operation.verb.isEmpty())
        m_transcript.Add(Transcript::Kind::Sent,
                         operation.verb + QLatin1Char(' ') + Quoted(onServer));
    request.configure = [this](CURL* easy) {
        m_hostKey.Install(easy);
        if (m_keyFile.isEmpty()) {
            curl_easy_setopt(easy, CURLOPT_SSH_AUTH_TYPES,
                             long{CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD});
        } else {
            // The key alone: a key that does not work is told, never passed over for the
            // password. The public half is read from the private key: no ".pub" file is needed.
            curl_easy_setopt(easy, CURLOPT_SSH_AUTH_TYPES, long{CURLSSH_AUTH_PUBLICKEY});
            curl_easy_setopt(easy, CURLOPT_SSH_PRIVATE_KEYFILE, m_keyFile.constData());
            if (!m_passphrase.isEmpty())
                curl_easy_setopt(easy, CURLOPT_KEYPASSWD, m_passphrase.constData());
        }
    };
    request.dataStarted = false;
    const int code = m_driver.Perform(request);
    const RemoteResult result = code == CURLE_OK ? RemoteResult{} : Failed(code);
    if (!request.entryPath.isEmpty() && !m_connected) {
        m_start = WithoutTrailingSlash(request.entryPath);
        m_transcript.Add(Transcript::Kind::Note,
                         QStringLiteral("Dossier de départ du compte : ") + m_start);
    }
    m_connected = KeepsConnection(code);
    // A connection left in the middle of a transfer goes; the next operation logs in afresh.
    if (!m_connected)
        m_driver.DropConnection();
    return result;
}

RemoteResult SftpTransport::Failed(int code) {
    // The server's words on a file or folder ("Permission denied") are its reply; libcurl's
    // own on the connection or the login ("Authentication failure") are not, and give way to
    // the French explanation.
    const bool aboutAFile = code == CURLE_QUOTE_ERROR || code == CURLE_REMOTE_FILE_NOT_FOUND ||
                            code == CURLE_REMOTE_ACCESS_DENIED || code == CURLE_REMOTE_DISK_FULL ||
                            code == CURLE_REMOTE_FILE_EXISTS || code == CURLE_SSH;
    m_lastStatus = aboutAFile ? ServerStatus(m_driver.LastError()) : QString();
    RemoteResult result = CurlFailure(code, m_lastStatus);
    if (code == CURLE_QUOTE_ERROR &&
        m_lastStatus.contains(QLatin1String("No such file"), Qt::CaseInsensitive)) {
        result.error = RemoteError::NotFound;
        result.message = FrenchErrorText(RemoteError::NotFound, m_lastStatus);
    }
    if (code == CURLE_PEER_FAILED_VERIFICATION) {
        const PeerIdentity seen = m_hostKey.Seen();
        result.error = RemoteError::HostKey;
        result.peer = seen;
        result.message = seen.changed
                             ? QStringLiteral("La clé d'hôte du serveur SSH a changé : la "
                                              "connexion est peut-être interceptée. Rien n'a été "
                                              "envoyé, pas même l'identifiant.")
                             : QStringLiteral("La clé d'hôte du serveur SSH n'est pas encore "
                                              "reconnue : rien n'a été envoyé, pas même "
                                              "l'identifiant.");
        if (!seen.IsEmpty())
            result.message += QStringLiteral("\n\nRaison : ") + seen.problem + QLatin1Char('\n') +
                              IdentityDetails(seen);
        m_transcript.Add(Transcript::Kind::Note,
                         QStringLiteral("Clé d'hôte refusée : ") + seen.problem);
        m_transcript.Add(Transcript::Kind::Note,
                         seen.subject + QLatin1Char(' ') + seen.fingerprint);
    }
    if (code == CURLE_LOGIN_DENIED) {
        const QString notes = m_driver.RecentNotes().join(QLatin1Char('\n'));
        const bool keyUnread =
            !m_keyFile.isEmpty() && (notes.contains(QLatin1String("passphrase")) ||
                                     notes.contains(QLatin1String("private key file")));
        result.message =
            keyUnread ? QStringLiteral("La clé privée n'a pas pu être utilisée : la phrase secrète "
                                       "est fausse, ou le fichier n'est pas une clé privée "
                                       "reconnue.")
                      : QStringLiteral("Le serveur SSH a refusé l'identification (identifiant, "
                                       "mot de passe ou clé privée).");
    }
    return result;
}

RemoteResult SftpTransport::Connect() {
    if (MustStop())
        return Failure(RemoteError::Cancelled);
    if (!IsPort(m_settings.port))
        return Failure(RemoteError::BadAddress, PortRefusal(m_settings.port));
    if (!IsCommandSafe(m_settings.host) || !IsCommandSafe(m_settings.user) ||
        !IsCommandSafe(m_settings.password)) {
        return Failure(RemoteError::UnsafeName,
                       QStringLiteral("Le serveur, l'identifiant ou le mot de passe contient un "
                                      "retour à la ligne ou un caractère nul."));
    }
    if (!m_keyFile.isEmpty()) {
        QFile key(m_settings.keyFile);
        if (!key.open(QIODevice::ReadOnly))
            return Failure(RemoteError::LocalFile,
                           QStringLiteral("Le fichier de clé privée « %1 » ne peut pas être lu : "
                                          "%2")
                               .arg(m_settings.keyFile, key.errorString()));
    }
    const bool fresh = !m_connected;
    if (fresh)
        m_lastStatus.clear();
    // The start folder without a body: logs in (or checks the session) and learns the folder.
    Operation operation;
    operation.folder = true;
    operation.request.nobody = true;
    const RemoteResult result = Perform(operation);
    if (!result.Ok() && !fresh) // the session was gone: log in again
        return Connect();
    return result;
}

void SftpTransport::Disconnect() {
    m_driver.DropConnection();
    m_connected = false;
    m_current = m_home;
}

RemoteResult SftpTransport::RunCommand(const QString& verb, const QStringList& paths) {
    for (const QString& path : paths) {
        if (!IsCommandSafe(path))
            return Failure(RemoteError::UnsafeName, FrenchErrorText(RemoteError::UnsafeName) +
                                                        QStringLiteral("\n« ") + VisibleName(path) +
                                                        QStringLiteral(" »"));
    }
    // A cancel that came before anything was sent sends nothing; once sent, the command is
    // seen through (within a short bound after a cancel). Logged in first: a relative path is
    // relative to the account's start folder.
    if (const RemoteResult login = Begin({}); !login.Ok())
        return login;
    QString command = verb;
    for (const QString& path : paths)
        command += QLatin1Char(' ') + Quoted(OnServer(Resolve(path)));
    m_transcript.Add(Transcript::Kind::Sent, command);
    Shield shield(*this, -1);
    Operation operation;
    operation.path = QStringLiteral("/");
    operation.folder = true;
    operation.request.nobody = true; // the command alone, no listing after it
    operation.request.quote = {command};
    return Perform(operation);
}

RemoteResult SftpTransport::ChangeFolder(const QString& path) {
    if (const RemoteResult login = Begin({path}, NameUse::InAddress); !login.Ok())
        return login;
    const QString target = Resolve(path);
    const RemoteResult result = IsFolder(target);
    if (result.Ok())
        m_current = target;
    return result;
}

RemoteResult SftpTransport::List(const QString& folder, RemoteEntries& entries, EmptyListing) {
    entries.clear();
    if (const RemoteResult login = Begin({folder}, NameUse::InAddress); !login.Ok())
        return login;
    Operation operation;
    operation.path = Resolve(folder);
    operation.verb = QStringLiteral("ls");
    operation.folder = true;
    CurlDriver::Request& request = operation.request;
    request.listing = true;
    // Opening a folder fails when there is none: an empty listing is an empty folder.
    ListingReader reader(false, QDate::currentDate(), m_settings.listingLimits);
    request.write = [&reader](const char* data, qsizetype size) {
        return reader.Feed(data, size);
    };
    const RemoteResult result = Perform(operation);
    if (reader.LimitPassed()) {
        const ListingReader::Limits& limits = reader.GetLimits();
        return Failure(RemoteError::TooLarge,
                       QStringLiteral("Le dossier « %1 » est trop grand pour être lu : plus de %2 "
                                      "entrées ou de %3 Mo de liste.")
                           .arg(VisibleName(operation.path))
                           .arg(limits.maxEntries)
                           .arg(limits.maxBytes / (1024 * 1024)));
    }
    if (!result.Ok())
        return result;
    reader.Finish();
    entries = reader.TakeEntries();
    return result;
}

RemoteResult SftpTransport::IsFolder(const QString& path) {
    if (const RemoteResult login = Begin({path}, NameUse::InAddress); !login.Ok())
        return login;
    // Only a folder (or a link to one) opens as a folder; its names are not needed.
    Operation operation;
    operation.path = Resolve(path);
    operation.folder = true;
    operation.request.listing = true;
    operation.request.write = [](const char*, qsizetype) {
        return true;
    };
    return Perform(operation);
}

RemoteResult SftpTransport::MakeFolder(const QString& path) {
    return RunCommand(QStringLiteral("mkdir"), {path});
}

RemoteResult SftpTransport::RemoveFolder(const QString& path) {
    return RunCommand(QStringLiteral("rmdir"), {path});
}

RemoteResult SftpTransport::DeleteFile(const QString& path) {
    return RunCommand(QStringLiteral("rm"), {path});
}

RemoteResult SftpTransport::Rename(const QString& from, const QString& to) {
    return RunCommand(QStringLiteral("rename"), {from, to});
}

RemoteResult SftpTransport::SetMode(const QString& path, int mode) {
    return RunCommand(QStringLiteral("chmod %1").arg(mode & 0777, 4, 8, QLatin1Char('0')), {path});
}

RemoteResult SftpTransport::FileInfo(const QString& path, qint64& size, QDateTime& modified) {
    size = -1;
    modified = QDateTime();
    if (const RemoteResult login = Begin({path}, NameUse::InAddress); !login.Ok())
        return login;
    Operation operation;
    operation.path = Resolve(path);
    operation.verb = QStringLiteral("stat");
    operation.request.nobody = true;
    operation.request.fileTime = true;
    const RemoteResult result = Perform(operation);
    if (result.Ok()) {
        // libcurl tells an empty file as one of unknown size.
        size = std::max<qint64>(0, operation.request.contentLength);
        if (operation.request.remoteTime >= 0)
            modified = QDateTime::fromSecsSinceEpoch(operation.request.remoteTime).toLocalTime();
    }
    return result;
}

RemoteResult SftpTransport::Store(QIODevice& source, qint64 size, const QString& path,
                                  const ProgressFn& progress, bool* dataSent) {
    return Send(source, size, path, progress, dataSent, false);
}

RemoteResult SftpTransport::Append(QIODevice& source, qint64 size, const QString& path,
                                   const ProgressFn& progress, bool* dataSent) {
    return Send(source, size, path, progress, dataSent, true);
}

RemoteResult SftpTransport::Send(QIODevice& source, qint64 size, const QString& path,
                                 const ProgressFn& progress, bool* dataSent, bool append) {
    if (const RemoteResult login = Begin({path}, NameUse::InAddress); !login.Ok())
        return login;
    Operation operation;
    operation.path = Resolve(path);
    operation.verb = append ? QStringLiteral("append") : QStringLiteral("put");
    operation.request.upload = &source;
    operation.request.uploadSize = size;
    operation.request.append = append;
    operation.request.progress = progress;
    const RemoteResult result = Perform(operation);
    if (dataSent)
        *dataSent = operation.request.dataStarted;
    // The file was closed on the server without an error: it is whole.
    if (result.Ok())
        ReportWhole(progress, size, m_driver.Rate());
    return result;
}

RemoteResult SftpTransport::Retrieve(const QString& path, const WriteFn& write,
                                     const ProgressFn& progress, qint64 knownSize) {
    return Receive(path, 0, write, progress, knownSize);
}

RemoteResult SftpTransport::RetrieveFrom(const QString& path, qint64 offset, const WriteFn& write,
                                         const ProgressFn& progress, qint64 knownSize) {
    return Receive(path, offset, write, progress, knownSize);
}

RemoteResult SftpTransport::Receive(const QString& path, qint64 offset, const WriteFn& write,
                                    const ProgressFn& progress, qint64 knownSize) {
    if (const RemoteResult login = Begin({path}, NameUse::InAddress); !login.Ok())
        return login;
    Operation operation;
    operation.path = Resolve(path);
    operation.verb = QStringLiteral("get");
    operation.request.write = write;
    operation.request.resumeFrom = offset;
    operation.request.progress = WithKnownSize(progress, knownSize);
    return Perform(operation);
}

} // namespace kestrane
