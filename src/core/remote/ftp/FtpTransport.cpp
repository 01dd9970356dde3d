#include "remote/ftp/FtpTransport.h"

#include "remote/ListingParser.h"
#include "remote/RemoteNames.h"
#include "remote/ServerChecksum.h"

#include <QRegularExpression>
#include <QUrl>
#include <memory>

namespace kestrane {

namespace {

constexpr qint64 kIdleBeforeRetryMs = 5000;
// What is kept of a server's replies: a hostile server could send lines without end.
constexpr qsizetype kMaxReplyLines = 200;
constexpr qsizetype kMaxReplies = 200;

// Errors after which libcurl keeps the connection open.
bool KeepsConnection(int code) {
    switch (code) {
    case CURLE_OK:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_PARTIAL_FILE:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_UPLOAD_FAILED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return true;
    default:
        return false;
    }
}

// Failures that a server closing an idle session produces on the next command.
bool StaleConnection(int code) {
    return code == CURLE_OPERATION_TIMEDOUT || code == CURLE_SEND_ERROR ||
           code == CURLE_RECV_ERROR || code == CURLE_WEIRD_SERVER_REPLY ||
           code == CURLE_FTP_WEIRD_PASV_REPLY || code == CURLE_GOT_NOTHING;
}

int ReplyCode(const QStringList& reply) {
    return reply.isEmpty() ? 0 : reply.last().left(3).toInt();
}

} // namespace

// A driver request, with the FTP path it works on.
struct FtpTransport::Operation {
    QString path; // absolute server path
    bool folder = false;
    CurlDriver::Request request;
};

FtpTransport::FtpTransport(RemoteSettings settings)
    : RemoteSession(std::move(settings)), m_driver(*this, m_settings, m_transcript) {
    m_driver.onHeaderLine = [this](const QString& line) {
        OnReplyLine(line);
    };
}

FtpTransport::~FtpTransport() {
    StopWaking(); // before the driver goes
}

RemoteCapabilities FtpTransport::Capabilities() const {
    // Most servers rename over an existing file, some refuse: the safe send tries first.
    RemoteCapabilities capabilities;
    capabilities.renameOver = RemoteCapabilities::RenameOver::Unknown;
    if (m_checksum.Offered())
        capabilities.checksum = m_checksum.algorithm;
    return capabilities;
}

QString FtpTransport::Resolve(const QString& path) const {
    return ResolveRemotePath(m_current, path);
}

QByteArray FtpTransport::UrlFor(const QString& absolutePath, bool folder) const {
    if (m_urlPrefix.isEmpty()) {
        // Implicit TLS has a scheme of its own; explicit TLS is asked for on the connection.
        QByteArray prefix =
            m_settings.protocol == RemoteProtocol::FtpImplicitTls ? "ftps://" : "ftp://";
        const QString& host = m_settings.host;
        prefix += host.contains(QLatin1Char(':')) ? '[' + host.toUtf8() + ']' : QUrl::toAce(host);
        if (m_settings.port > 0)
            prefix += ':' + QByteArray::number(m_settings.port);
        // "%2F" makes the path absolute instead of relative to the login folder.
        m_urlPrefix = prefix + "/%2F";
    }
    QByteArray url = m_urlPrefix;
    const QStringList parts = absolutePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            url += '/';
        url += QUrl::toPercentEncoding(parts[i]);
    }
    if (folder && !parts.isEmpty())
        url += '/';
    return url;
}

// Reply lines arrive one by one: "250 Done." is a whole reply; "211-Features:" opens one that
// the line starting with "211 " closes.
void FtpTransport::OnReplyLine(const QString& line) {
    if (m_partialReply.size() < kMaxReplyLines || m_partialReply.size() == 1)
        m_partialReply.append(line);
    else
        m_partialReply.last() = line; // a long reply keeps its start and its closing line
    const QString code = m_partialReply.first().left(3);
    const bool opensMany =
        m_partialReply.size() == 1 && line.size() > 3 && line[3] == QLatin1Char('-');
    const bool closesMany = m_partialReply.size() > 1 && line.startsWith(code) &&
                            (line.size() == 3 || line[3] == QLatin1Char(' '));
    if (opensMany || (m_partialReply.size() > 1 && !closesMany))
        return;
    if (m_replies.size() >= kMaxReplies)
        m_replies.removeFirst();
    m_replies.append(m_partialReply);
    m_lastReply = m_partialReply;
    m_partialReply.clear();
}

RemoteResult FtpTransport::Perform(Operation& operation) {
    const bool wasIdle = m_connected && m_idle.isValid() && m_idle.elapsed() > kIdleBeforeRetryMs;
    RemoteResult result = PerformOnce(operation);
    // A server that closed the session while it was idle fails the next command once.
    if (wasIdle && StaleConnection(result.curlCode) && !Cancelled() &&
        !operation.request.dataStarted) {
        if (operation.request.upload)
            operation.request.upload->seek(0);
        result = PerformOnce(operation);
    }
    m_idle.start();
    return result;
}

RemoteResult FtpTransport::PerformOnce(Operation& operation) {
    m_replies.clear();
    m_partialReply.clear();
    CurlDriver::Request& request = operation.request;
    // The last guard before the wire: no command may carry a line break or a NUL.
    const auto unsafe = [](const QString& text) {
        return !IsCommandSafe(text);
    };
    if (unsafe(operation.path) || std::any_of(request.quote.cbegin(), request.quote.cend(), unsafe))
        return Failure(RemoteError::UnsafeName);
    request.url = UrlFor(operation.path, operation.folder);
    request.configure = [this](CURL* easy) {
        // Commands name full paths: no walking from folder to folder.
        curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, long{CURLFTPMETHOD_NOCWD});
        if (!m_settings.passive)
            curl_easy_setopt(easy, CURLOPT_FTPPORT, "-");
    };
    request.dataStarted = false;
    const int code = m_driver.Perform(request);

    RemoteResult result;
    if (code != CURLE_OK)
        result = CurlFailure(code, LastResponse());
    if (code == CURLE_PEER_FAILED_VERIFICATION) {
        // What the person needs to decide whether to trust it.
        const PeerIdentity seen = m_driver.PeerSeen(code);
        result.peer = seen;
        const QString details = IdentityDetails(seen);
        result.message +=
            QStringLiteral("\n\nRaison : ") + seen.problem + QLatin1Char('\n') + details;
        m_transcript.Add(Transcript::Kind::Note,
                         QStringLiteral("Certificat refusé : ") + seen.problem);
        for (const QString& line : details.split(QLatin1Char('\n')))
            m_transcript.Add(Transcript::Kind::Note, line);
    }
    if (!m_replies.isEmpty())
        result.reply = ReplyCode(m_replies.last());
    // An SSH server greets with its version where an FTP server says "220": the profile names
    // the wrong protocol.
    if (code != CURLE_OK && !m_connected && m_transcript.Text().contains(QLatin1String("< SSH-")))
        result.message = QStringLiteral("Ce serveur parle SSH, pas FTP : choisissez le protocole "
                                        "« SFTP (SSH) » dans le profil.");
    if (!request.entryPath.isEmpty()) {
        const QString home = WithoutTrailingSlash(request.entryPath);
        if (!m_connected || home != m_home) {
            if (m_current == m_home)
                m_current = home;
            m_home = home;
        }
    }
    m_connected = KeepsConnection(code);
    // A connection left in the middle of an exchange (a transfer stopped before its final
    // reply) would answer the next command with the reply it still owes: it goes, and the next
    // operation logs in afresh.
    if (!m_connected)
        m_driver.DropConnection();
    return result;
}

RemoteResult FtpTransport::Connect() {
    if (MustStop())
        return Failure(RemoteError::Cancelled);
    if (!IsPort(m_settings.port))
        return Failure(RemoteError::BadAddress, PortRefusal(m_settings.port));
    // The login goes into USER and PASS commands: it must not carry a line break either.
    if (!IsCommandSafe(m_settings.host) || !IsCommandSafe(m_settings.user) ||
        !IsCommandSafe(m_settings.password)) {
        return Failure(RemoteError::UnsafeName,
                       QStringLiteral("Le serveur, l'identifiant ou le mot de passe contient un "
                                      "retour à la ligne ou un caractère nul."));
    }
    Operation operation;
    operation.path = QStringLiteral("/");
    operation.folder = true;
    operation.request.nobody = true;
    const bool fresh = !m_connected;
    if (fresh)
        m_lastReply.clear(); // what an earlier session heard says nothing about this one
    operation.request.quote =
        fresh ? QStringList{QStringLiteral("*FEAT"), QStringLiteral("*OPTS UTF8 ON")}
              : QStringList{QStringLiteral("*NOOP")};
    const RemoteResult result = Perform(operation);
    if (result.Ok() && fresh) {
        ReadFeatures();
        if (!m_askModes.isEmpty()) {
            const QStringList replies = m_lastReply;
            RunCommands({m_askModes}, 2); // a refusal only leaves the modes unknown
            m_lastReply = replies;
        }
    }
    if (!result.Ok() && !fresh) // the session was gone: log in again
        return Connect();
    return result;
}

void FtpTransport::ReadFeatures() {
    m_mlsd = false;
    m_askModes.clear();
    m_checksum = {};
    for (const QStringList& reply : std::as_const(m_replies)) {
        if (!reply.first().startsWith(QLatin1String("211")))
            continue;
        m_checksum = ChecksumOffered(reply);
        for (const QString& line : reply) {
            const QString feature = line.trimmed();
            if (!feature.startsWith(QLatin1String("MLST"), Qt::CaseInsensitive))
                continue;
            m_mlsd = true;
            // "MLST type*;size*;modify*;unix.mode;": the facts with a star are given; a server
            // that offers the permissions without giving them is asked for them too, so that a
            // replaced file can keep its own.
            QStringList given;
            bool modeOffered = false;
            for (const QString& fact :
                 feature.mid(4).trimmed().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                if (fact.endsWith(QLatin1Char('*')))
                    given.append(fact.chopped(1));
                else if (fact.compare(QLatin1String("unix.mode"), Qt::CaseInsensitive) == 0)
                    modeOffered = true;
            }
            if (modeOffered && !given.isEmpty())
                m_askModes = QStringLiteral("OPTS MLST ") + given.join(QLatin1Char(';')) +
                             QStringLiteral(";unix.mode;");
        }
    }
}

void FtpTransport::Disconnect() {
    m_driver.DropConnection();
    m_connected = false;
    m_current = m_home;
}

RemoteResult FtpTransport::RunCommands(const QStringList& commands, int expectedClass) {
    for (const QString& command : commands) {
        if (!IsCommandSafe(command))
            return Failure(RemoteError::UnsafeName,
                           FrenchErrorText(RemoteError::UnsafeName) + QStringLiteral("\n« ") +
                               VisibleName(command) + QStringLiteral(" »"));
    }
    // A cancel that came before anything was sent sends nothing. Once sent, the commands are
    // seen through (within a short bound after a cancel), so that whoever asked can record
    // what the server did.
    if (const RemoteResult login = Begin({}); !login.Ok())
        return login;
    Shield shield(*this, -1);
    RemoteResult result;
    for (qsizetype i = 0; i < commands.size(); ++i) {
        if (const RemoteResult login = Begin({}); !login.Ok())
            return login;
        Operation operation;
        operation.path = QStringLiteral("/");
        operation.folder = true;
        operation.request.nobody = true;
        operation.request.quote = {QLatin1Char('*') + commands[i]};
        result = Perform(operation);
        if (!result.Ok())
            return result;
        const QStringList reply = m_replies.value(m_replies.size() - 1);
        result.reply = ReplyCode(reply);
        const int expected = i + 1 < commands.size() ? 3 : expectedClass; // RNFR wants 350
        if (result.reply / 100 != expected) {
            result = Failure(RemoteError::Refused,
                             FrenchErrorText(RemoteError::Refused, reply.join(QLatin1Char('\n'))));
            result.reply = ReplyCode(reply);
            m_lastReply = reply;
            return result;
        }
    }
    return result;
}

RemoteResult FtpTransport::ChangeFolder(const QString& path) {
    // Logged in first: a relative path is relative to the folder the login put the account in.
    if (const RemoteResult login = Begin({path}); !login.Ok())
        return login;
    const QString target = Resolve(path);
    // The server says whether the folder exists; every later command names full paths, so the
    // server's own current folder does not matter.
    const RemoteResult result = RunCommands({QStringLiteral("CWD ") + target}, 2);
    if (result.Ok())
        m_current = target;
    return result;
}

RemoteResult FtpTransport::List(const QString& folder, RemoteEntries& entries, EmptyListing empty) {
    entries.clear();
    if (const RemoteResult login = Begin({folder}, NameUse::InAddress); !login.Ok())
        return login;
    Operation operation;
    operation.path = Resolve(folder);
    operation.folder = true;
    CurlDriver::Request& request = operation.request;
    request.listing = true;
    // vsftpd hides names starting with a dot from a plain LIST: a site's ".htaccess" matters.
    request.customRequest = m_mlsd ? "MLSD" : "LIST -a";
    // Entries are read as the listing arrives: memory holds what is kept, not the raw text.
    auto reader =
        std::make_unique<ListingReader>(m_mlsd, QDate::currentDate(), m_settings.listingLimits);
    request.write = [&reader](const char* data, qsizetype size) {
        return reader->Feed(data, size);
    };
    RemoteResult result = Perform(operation);
    if (!result.Ok() && !m_mlsd && result.error != RemoteError::Cancelled && m_connected &&
        !reader->LimitPassed()) {
        request.customRequest = "LIST";
        reader =
            std::make_unique<ListingReader>(m_mlsd, QDate::currentDate(), m_settings.listingLimits);
        result = Perform(operation);
    }
    if (reader->LimitPassed()) {
        const ListingReader::Limits& limits = reader->GetLimits();
        return Failure(RemoteError::TooLarge,
                       QStringLiteral("Le dossier « %1 » est trop grand pour être lu : plus de %2 "
                                      "entrées ou de %3 Mo de liste.")
                           .arg(VisibleName(operation.path))
                           .arg(limits.maxEntries)
                           .arg(limits.maxBytes / (1024 * 1024)));
    }
    if (!result.Ok())
        return result;
    reader->Finish();
    entries = reader->TakeEntries();
    if (entries.isEmpty() && !m_mlsd && empty == EmptyListing::Verify)
        return RunCommands({QStringLiteral("CWD ") + operation.path}, 2);
    return result;
}

RemoteResult FtpTransport::IsFolder(const QString& path) {
    if (const RemoteResult login = Begin({path}); !login.Ok())
        return login;
    // Every command names a full path: the server's own current folder does not matter.
    return RunCommands({QStringLiteral("CWD ") + Resolve(path)}, 2);
}

RemoteResult FtpTransport::MakeFolder(const QString& path) {
    if (const RemoteResult login = Begin({path}); !login.Ok())
        return login;
    return RunCommands({QStringLiteral("MKD ") + Resolve(path)}, 2);
}

RemoteResult FtpTransport::RemoveFolder(const QString& path) {
    if (const RemoteResult login = Begin({path}); !login.Ok())
        return login;
    return RunCommands({QStringLiteral("RMD ") + Resolve(path)}, 2);
}

RemoteResult FtpTransport::DeleteFile(const QString& path) {
    if (const RemoteResult login = Begin({path}); !login.Ok())
        return login;
    return RunCommands({QStringLiteral("DELE ") + Resolve(path)}, 2);
}

RemoteResult FtpTransport::Rename(const QString& from, const QString& to) {
    if (const RemoteResult login = Begin({from, to}); !login.Ok())
        return login;
    return RunCommands(
        {QStringLiteral("RNFR ") + Resolve(from), QStringLiteral("RNTO ") + Resolve(to)}, 2);
}

RemoteResult FtpTransport::SetMode(const QString& path, int mode) {
    if (const RemoteResult login = Begin({path}); !login.Ok())
        return login;
    return RunCommands(
        {QStringLiteral("SITE CHMOD %1 ").arg(mode & 0777, 3, 8, QLatin1Char('0')) + Resolve(path)},
        2);
}

RemoteResult FtpTransport::Checksum(const QString& path, QCryptographicHash::Algorithm& algorithm,
                                    QByteArray& digest) {
    digest.clear();
    if (const RemoteResult login = Begin({path}, NameUse::InAddress); !login.Ok())
        return login;
    if (!m_checksum.Offered())
        return Failure(RemoteError::Refused);
    // The algorithm is chosen for the connection, which may be a new one: chosen each time.
    if (!m_checksum.select.isEmpty())
        if (const RemoteResult chosen = RunCommands({m_checksum.select}, 2); !chosen.Ok())
            return chosen;
    if (const RemoteResult asked = RunCommands({m_checksum.command + u' ' + Resolve(path)}, 2);
        !asked.Ok())
        return asked;
    algorithm = m_checksum.algorithm;
    digest = DigestInReply(m_replies.value(m_replies.size() - 1).join(u' '), algorithm);
    return digest.isEmpty() ? Failure(RemoteError::Protocol) : RemoteResult{};
}

RemoteResult FtpTransport::FileInfo(const QString& path, qint64& size, QDateTime& modified) {
    size = -1;
    modified = QDateTime();
    if (const RemoteResult login = Begin({path}, NameUse::InAddress); !login.Ok())
        return login;
    Operation operation;
    operation.path = Resolve(path);
    operation.request.nobody = true;
    operation.request.fileTime = true;
    const RemoteResult result = Perform(operation);
    if (result.Ok()) {
        size = operation.request.contentLength;
        if (operation.request.remoteTime >= 0)
            modified = QDateTime::fromSecsSinceEpoch(operation.request.remoteTime).toLocalTime();
    }
    return result;
}

RemoteResult FtpTransport::Store(QIODevice& source, qint64 size, const QString& path,
                                 const ProgressFn& progress, bool* dataSent) {
    return Send(source, size, path, progress, dataSent, false);
}

RemoteResult FtpTransport::Append(QIODevice& source, qint64 size, const QString& path,
                                  const ProgressFn& progress, bool* dataSent) {
    return Send(source, size, path, progress, dataSent, true);
}

RemoteResult FtpTransport::Send(QIODevice& source, qint64 size, const QString& path,
                                const ProgressFn& progress, bool* dataSent, bool append) {
    if (const RemoteResult login = Begin({path}, NameUse::InAddress); !login.Ok())
        return login;
    Operation operation;
    operation.path = Resolve(path);
    operation.request.upload = &source;
    operation.request.uploadSize = size;
    operation.request.append = append;
    operation.request.progress = progress;
    const RemoteResult result = Perform(operation);
    if (dataSent)
        *dataSent = operation.request.dataStarted;
    // The server's final reply confirms the whole file.
    if (result.Ok())
        ReportWhole(progress, size, m_driver.Rate());
    return result;
}

RemoteResult FtpTransport::Retrieve(const QString& path, const WriteFn& write,
                                    const ProgressFn& progress, qint64 knownSize) {
    return Receive(path, 0, write, progress, knownSize);
}

RemoteResult FtpTransport::RetrieveFrom(const QString& path, qint64 offset, const WriteFn& write,
                                        const ProgressFn& progress, qint64 knownSize) {
    return Receive(path, offset, write, progress, knownSize);
}

RemoteResult FtpTransport::Receive(const QString& path, qint64 offset, const WriteFn& write,
                                   const ProgressFn& progress, qint64 knownSize) {
    if (const RemoteResult login = Begin({path}, NameUse::InAddress); !login.Ok())
        return login;
    Operation operation;
    operation.path = Resolve(path);
    operation.request.write = write;
    operation.request.resumeFrom = offset;
    operation.request.progress = WithKnownSize(progress, knownSize);
    return Perform(operation);
}

} // namespace kestrane
