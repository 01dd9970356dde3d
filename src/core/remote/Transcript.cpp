/*
 * Keeps a bounded, masked record of an exchange with a server, and can append such records to a
 * trace file. Add masks the secrets given to SetSecrets and strips trailing line ends. It shortens
 * long lines, shows control characters as their Unicode control pictures, and drops the oldest
 * line once kMaxLines are held. Every member takes m_lock. The trace-file functions share a
 * process-wide override and a separate lock, so appends from different transcripts never
 * interleave their read and rewrite of the file.
 */
#include "remote/Transcript.h"

#include "app/AppPaths.h"
#include "journal/ActivityLog.h"
#include "settings/AtomicFile.h"
#include "settings/Settings.h"
#include "settings/StandardSection.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <atomic>

namespace kestrane {

namespace {

// A write that would pass 1 MiB rotates the file.
constexpr qint64 kMaxTraceBytes = 1024 * 1024;
const QString kMask = QStringLiteral("****");

std::atomic<int>& TraceWanted() {
    // 0 or 1 once SetTraceFileWanted has been called; it is never reset to -1.
    static std::atomic<int> wanted{-1}; // -1: as the settings file says
    return wanted;
}

QMutex& TraceLock() {
    static QMutex lock;
    return lock;
}

} // namespace

void Transcript::SetSecrets(const QStringList& secrets) {
    std::lock_guard<std::mutex> locker(m_lock);
    m_secrets.clear();
    for (const QString& secret : secrets) {
        // An empty secret is not kept.
        if (!secret.isEmpty())
            m_secrets.append(secret);
    }
}

// Runs under m_lock taken by Add; it takes no lock itself. Example: "PASS hunter2" becomes "PASS
// ****" even when the password was never given to SetSecrets.
QString Transcript::Masked(QString text) const {
    for (const QString& secret : m_secrets)
        text.replace(secret, kMask);
    // Whatever the password, what follows PASS is one.
    if (text.startsWith(QLatin1String("PASS "), Qt::CaseInsensitive))
        text = text.left(5) + kMask;
    return text;
}

void Transcript::Add(Kind kind, const QString& text) {
    static constexpr char16_t kMarks[] = {u'>', u'<', u'*'};
    std::lock_guard<std::mutex> locker(m_lock);
    QString line = Masked(text);
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    // At most 400 characters plus the ellipsis, then the two-character mark.
    if (line.size() > kMaxLineLength)
        line = line.left(kMaxLineLength) + QStringLiteral("…");
    // A line shows as one: control characters of a hostile server do not reach the window.
    for (QChar& c : line) {
        // Example: ESC (0x1B) becomes U+241B, its control picture. Tab is kept as it is.
        if (c.unicode() < 0x20 && c != QLatin1Char('\t'))
            c = QChar(0x2400 + c.unicode());
    }
    // Only the newest 400 lines survive.
    if (m_lines.size() >= kMaxLines)
        m_lines.removeFirst();
    // The order of Kind (Sent, Received, Note) indexes the marks.
    m_lines.append(QString(QChar(kMarks[static_cast<int>(kind)])) + QLatin1Char(' ') + line);
}

void Transcript::Clear() {
    std::lock_guard<std::mutex> locker(m_lock);
    m_lines.clear();
}

QString Transcript::Text() const {
    // Lines copies under the lock, so the join runs without holding it.
    return Lines().join(QLatin1Char('\n'));
}

QStringList Transcript::Lines() const {
    std::lock_guard<std::mutex> locker(m_lock);
    return m_lines;
}

bool Transcript::IsEmpty() const {
    std::lock_guard<std::mutex> locker(m_lock);
    return m_lines.isEmpty();
}

bool TraceFileWanted() {
    const int wanted = TraceWanted();
    if (wanted >= 0)
        return wanted > 0;
    // Read from the settings file on each call while nothing overrides it.
    return ReadBoolSetting(StandardSection(), QStringLiteral("TraceProtocole"));
}

void SetTraceFileWanted(bool wanted) {
    TraceWanted() = wanted ? 1 : 0;
}

void AppendToTraceFile(const QString& account, const QStringList& lines) {
    // Checked before locking, so nothing is read when tracing is off.
    if (lines.isEmpty() || !TraceFileWanted())
        return;
    // Covers the read, the rotation and the rewrite as one step.
    QMutexLocker locker(&TraceLock());
    const QString path = QDir(DataFolder()).filePath(QStringLiteral("Kestrane-trace.log"));
    QByteArray bytes;
    {
        QFile old(path);
        if (old.exists()) {
            // An existing file that cannot be read stays as it is, and nothing is written.
            if (!old.open(QIODevice::ReadOnly))
                return; // what cannot be read is not replaced
            bytes = old.readAll();
        }
    }
    QByteArray added = (QStringLiteral("--- ") + LogTimestamp(QDateTime::currentDateTime()) +
                        QLatin1Char(' ') + account + QLatin1Char('\n'))
                           .toUtf8();
    for (const QString& line : lines)
        added += line.toUtf8() + '\n';
    // Example: a 900 KiB file plus a 200 KiB block passes 1 MiB. The 900 KiB replace any ".1"
    // file, and the new file holds only the block.
    if (bytes.size() + added.size() > kMaxTraceBytes) {
        // The older half goes to the previous file; this one starts afresh.
        ReplaceFileWhole(path + QStringLiteral(".1"), bytes);
        bytes.clear();
    }
    ReplaceFileWhole(path, bytes + added);
}

} // namespace kestrane
