#include "journal/ActivityLog.h"

#include "app/AppPaths.h"
#include "settings/AtomicFile.h"
#include "settings/TextEncoding.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace kestrane {

namespace {

QMutex& LogLock() {
    static QMutex lock;
    return lock;
}

// The log's lines as last read or written, with what the file looked like then: appending an
// entry need not read and decode the whole file again while nobody else has changed it.
struct CachedLog {
    QString path;
    qint64 size = -1;
    QDateTime modified;
    QStringList lines;
};

CachedLog& Cache() {
    static CachedLog cache;
    return cache;
}

void RememberFile(const QStringList& lines) {
    const QFileInfo info(LogPath());
    Cache() = {LogPath(), info.exists() ? info.size() : -1, info.lastModified(), lines};
}

// The lines of the log file in file order, empty ones left out.
QStringList ReadLines() {
    const QFileInfo info(LogPath());
    const CachedLog& cache = Cache();
    if (cache.path == LogPath() && cache.size == (info.exists() ? info.size() : -1) &&
        cache.modified == info.lastModified())
        return cache.lines;
    QStringList lines;
    QFile file(LogPath());
    if (file.open(QIODevice::ReadOnly)) {
        QString text = DecodeFileText(file.readAll());
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        lines.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
    }
    RememberFile(lines);
    return lines;
}

// A field must not hold the separator or break the line.
QString CleanField(QString field) {
    field.replace(kLogSeparator, QLatin1Char(' '));
    field.replace(QLatin1Char('\r'), QLatin1Char(' '));
    field.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return field;
}

} // namespace

QString LogTimestamp(const QDateTime& when) {
    return when.toString(QStringLiteral("dd/MM/yyyy-HH:mm:ss"));
}

void LogAction(const QString& account, const QString& folder, const QString& action,
               const QString& object, const QString& detail) {
    const QStringList fields{LogTimestamp(QDateTime::currentDateTime()),
                             CleanField(account),
                             CleanField(folder),
                             CleanField(action),
                             CleanField(object),
                             CleanField(detail)};
    AppendLogLine(fields.join(kLogSeparator));
}

void AppendLogLine(const QString& line) {
    QMutexLocker locker(&LogLock());
    QStringList lines = ReadLines();
    lines.prepend(line);
    if (lines.size() > kLogCapacity)
        lines.resize(kLogCapacity);
    if (ReplaceFileWhole(LogPath(),
                         (lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8()))
        RememberFile(lines);
}

QList<LogEntry> ReadLog() {
    QMutexLocker locker(&LogLock());
    QList<LogEntry> entries;
    for (const QString& line : ReadLines()) {
        const QStringList fields = line.split(kLogSeparator);
        if (fields.size() < 6)
            continue;
        entries.append({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]});
        if (entries.size() == kLogCapacity)
            break;
    }
    return entries;
}

void PurgeLog() {
    QMutexLocker locker(&LogLock());
    QFile::remove(LogPath());
    Cache() = {};
}

} // namespace kestrane
