#include "journal/ActivityLog.h"

#include "app/AppPaths.h"
#include "app/LogCategories.h"
#include "settings/AtomicFile.h"
#include "text/TextEncoding.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <cstring>

namespace kestrane {

namespace {

QMutex& LogLock() {
    static QMutex lock;
    return lock;
}

// The log as last read or written, as the bytes of the file (UTF-8, one entry a line, CR LF),
// with what the file looked like then: adding an entry puts its line in front of these bytes
// instead of reading, decoding and joining the whole log again, while nobody else has changed
// the file.
struct CachedLog {
    QString path;
    qint64 size = -1;
    QDateTime modified;
    QByteArray bytes;
    int lineCount = 0;
    bool unreadable = false; // the file exists but could not be read: it is never replaced
};

// Lines that could not be written (a full disk, a file that cannot be read), oldest first:
// kept for the next write and shown by the journal meanwhile.
struct PendingLines {
    QString path; // the log they belong to
    QStringList lines;
    bool told = false; // the failure was told; not again until a write succeeds
    LogFailureHandler onFailure;
};

PendingLines& Pending() {
    static PendingLines pending;
    return pending;
}

CachedLog& Cache() {
    static CachedLog cache;
    return cache;
}

void RememberFile(const QByteArray& bytes, int lineCount) {
    const QFileInfo info(LogPath());
    Cache() = {LogPath(), info.exists() ? info.size() : -1, info.lastModified(), bytes, lineCount};
}

// The log's bytes in the form this program writes, reading the file only when it changed.
const CachedLog& CurrentLog() {
    const QFileInfo info(LogPath());
    const CachedLog& cache = Cache();
    if (cache.path == LogPath() && cache.size == (info.exists() ? info.size() : -1) &&
        cache.modified == info.lastModified())
        return cache;
    QFile file(LogPath());
    const bool unreadable = info.exists() && !file.open(QIODevice::ReadOnly);
    int lineCount = 0;
    const QByteArray bytes =
        file.isOpen() ? NormalizedLogBytes(file.readAll(), &lineCount) : QByteArray();
    RememberFile(bytes, lineCount);
    Cache().unreadable = unreadable;
    return Cache();
}

// The first `count` lines of the bytes (each ended by CR LF).
QByteArray FirstLines(const QByteArray& bytes, int count) {
    const char* const start = bytes.constData();
    const char* const end = start + bytes.size();
    const char* cursor = start;
    for (int line = 0; line < count && cursor < end; ++line) {
        const void* newline = std::memchr(cursor, '\n', static_cast<size_t>(end - cursor));
        if (!newline)
            return bytes;
        cursor = static_cast<const char*>(newline) + 1;
    }
    return bytes.left(cursor - start);
}

// A field must not hold the separator or break the line.
QString CleanField(QString field) {
    field.replace(kLogSeparator, QLatin1Char(' '));
    field.replace(QLatin1Char('\r'), QLatin1Char(' '));
    field.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return field;
}

// One line of the log, dated now.
QString LogLine(const QString& account, const QString& folder, const QString& action,
                const QString& object, const QString& detail) {
    const QStringList fields{LogTimestamp(QDateTime::currentDateTime()),
                             CleanField(account),
                             CleanField(folder),
                             CleanField(action),
                             CleanField(object),
                             CleanField(detail)};
    return fields.join(kLogSeparator);
}

} // namespace

QByteArray NormalizedLogBytes(const QByteArray& fileBytes, int* lineCount) {
    QString text = DecodeFileText(fileBytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Byte-order marks left by an editor are not part of an entry (each starts with its date).
    for (QString& line : lines) {
        while (line.startsWith(QChar(u'\uFEFF')))
            line.remove(0, 1);
    }
    lines.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
    if (lineCount)
        *lineCount = static_cast<int>(lines.size());
    return lines.isEmpty() ? QByteArray()
                           : (lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8();
}

QList<LogEntry> ParseLogEntries(const QByteArray& normalized) {
    QList<LogEntry> entries;
    const QString text = QString::fromUtf8(normalized);
    for (const QString& line : text.split(QLatin1String("\r\n"), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(kLogSeparator);
        if (fields.size() < 6)
            continue;
        entries.append({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]});
        if (entries.size() == kLogCapacity)
            break;
    }
    return entries;
}

QString LogTimestamp(const QDateTime& when) {
    return when.toString(QStringLiteral("dd/MM/yyyy-HH:mm:ss"));
}

void LogAction(const QString& account, const QString& folder, const QString& action,
               const QString& object, const QString& detail) {
    AppendLogLine(LogLine(account, folder, action, object, detail));
}

void AppendLogLine(const QString& line) {
    AppendLogLines({line});
}

void AppendLogLines(const QStringList& newLines) {
    if (newLines.isEmpty())
        return;
    LogFailureHandler tell;
    QString why;
    {
        QMutexLocker locker(&LogLock());
        PendingLines& pending = Pending();
        if (pending.path != LogPath()) { // another data folder: what waited was for another log
            pending.path = LogPath();
            pending.lines.clear();
            pending.told = false;
        }
        pending.lines += newLines;
        if (pending.lines.size() > kLogCapacity)
            pending.lines.remove(0, pending.lines.size() - kLogCapacity);
        const QStringList& lines = pending.lines;
        const CachedLog& log = CurrentLog();
        bool written = false;
        if (log.unreadable) {
            // What cannot be read is not replaced by a log that lacks it.
            why = QStringLiteral("le fichier existe mais ne peut pas être lu");
        } else {
            const int added = static_cast<int>(std::min<qsizetype>(lines.size(), kLogCapacity));
            const int keptOld = std::min(log.lineCount, kLogCapacity - added);
            QByteArray bytes;
            for (qsizetype i = lines.size() - 1; i >= lines.size() - added; --i)
                bytes += lines[i].toUtf8() + "\r\n";
            if (keptOld == log.lineCount) {
                bytes += log.bytes;
            } else if (keptOld + 1 == log.lineCount && log.bytes.endsWith("\r\n")) {
                // The usual case once the log is full and one line comes: only its last line
                // goes.
                const qsizetype lastLine = log.bytes.lastIndexOf('\n', log.bytes.size() - 2);
                bytes += log.bytes.left(lastLine + 1);
            } else {
                bytes += FirstLines(log.bytes, keptOld);
            }
            written = ReplaceFileWhole(LogPath(), bytes, &why);
            if (written)
                RememberFile(bytes, keptOld + added);
        }
        if (written) {
            pending.lines.clear();
            pending.told = false;
        } else if (!pending.told) {
            qCWarning(lcJournal) << "journal not written, lines kept in memory:" << why;
            pending.told = true;
            tell = pending.onFailure;
        }
    }
    if (tell)
        tell(QStringLiteral("Le journal d'activité n'a pas pu être enregistré (%1).\n\nSes "
                            "dernières lignes sont gardées en mémoire et seront écrites dès que "
                            "possible.")
                 .arg(why));
}

void SetLogFailureHandler(LogFailureHandler handler) {
    QMutexLocker locker(&LogLock());
    Pending().onFailure = std::move(handler);
}

LogBatch::LogBatch(QString account, QString folder, int intervalMs)
    : m_account(std::move(account)), m_folder(std::move(folder)), m_intervalMs(intervalMs) {}

LogBatch::~LogBatch() {
    Flush();
}

void LogBatch::Add(const QString& action, const QString& object, const QString& detail) {
    if (m_lines.isEmpty())
        m_oldest.start();
    m_lines.append(LogLine(m_account, m_folder, action, object, detail));
    FlushIfDue();
}

void LogBatch::FlushIfDue() {
    if (!m_lines.isEmpty() && m_oldest.elapsed() >= m_intervalMs)
        Flush();
}

void LogBatch::Flush() {
    AppendLogLines(m_lines);
    m_lines.clear();
}

QList<LogEntry> ReadLog() {
    QMutexLocker locker(&LogLock());
    QByteArray bytes;
    const QStringList pending = Pending().path == LogPath() ? Pending().lines : QStringList();
    for (qsizetype i = pending.size() - 1; i >= 0; --i)
        bytes += pending[i].toUtf8() + "\r\n";
    return ParseLogEntries(bytes + CurrentLog().bytes);
}

void PurgeLog() {
    QMutexLocker locker(&LogLock());
    QFile::remove(LogPath());
    Cache() = {};
    Pending().lines.clear();
}

} // namespace kestrane
