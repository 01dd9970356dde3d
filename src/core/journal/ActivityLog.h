#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The activity log: one line per file sent and per change made on the server, newest first,
// at most 200 lines, six fields joined by "¶".
namespace kestrane {

inline constexpr int kLogCapacity = 200;
inline constexpr QChar kLogSeparator = QChar(u'\u00B6');

namespace LogActionText {
inline constexpr char16_t kSendStart[] = u"Début de l'envoi du fichier";
inline constexpr char16_t kSendEnd[] = u"Fin de l'envoi du fichier";
inline constexpr char16_t kSendError[] = u"Erreur pendant l'envoi du fichier";
inline constexpr char16_t kCancelled[] = u"Annulation par l'utilisateur";
} // namespace LogActionText

struct LogEntry {
    QString timestamp; // "dd/MM/yyyy-hh:mm:ss"
    QString account;
    QString folder;
    QString action;
    QString object;
    QString detail;
};

QString LogTimestamp(const QDateTime& when);

// Records one entry, dated now, at the top of the log. A failure to write does not stop the
// operation being recorded: the entry is kept in memory (and shown by `ReadLog`) until a later
// write succeeds, and the failure handler is told once.
void LogAction(const QString& account, const QString& folder, const QString& action,
               const QString& object, const QString& detail);
// Puts a whole line at the top of the log file and keeps the newest 200. The file is replaced
// whole, so a crash never leaves it half-written.
void AppendLogLine(const QString& line);
// The same for several lines at once, given oldest first: one replacement of the file.
void AppendLogLines(const QStringList& lines);
// Called (from the thread that wrote) when the log could not be written, with a French
// explanation; once per series of failures.
using LogFailureHandler = std::function<void(const QString& message)>;
void SetLogFailureHandler(LogFailureHandler handler);

// Entries of a long series (a run of many small files) kept a moment and written together, so
// that the log file is not replaced twice per file. Each entry is dated when added. What is
// held is written once `FlushIfDue` finds it older than the interval, by `Flush`, and at the
// latest when the batch ends.
class LogBatch {
public:
    LogBatch(QString account, QString folder, int intervalMs = 250);
    ~LogBatch();
    LogBatch(const LogBatch&) = delete;
    LogBatch& operator=(const LogBatch&) = delete;

    void Add(const QString& action, const QString& object, const QString& detail);
    void FlushIfDue();
    void Flush();

private:
    QString m_account;
    QString m_folder;
    int m_intervalMs;
    QStringList m_lines;
    QElapsedTimer m_oldest; // since the oldest line held
};

// The text of a log file (ours, or one written by the Windows version) as this program keeps it:
// UTF-8, blank lines dropped, every line ended by CR LF.
QByteArray NormalizedLogBytes(const QByteArray& fileBytes, int* lineCount = nullptr);
// The entries of such text, at most 200; lines of fewer than six fields are skipped.
QList<LogEntry> ParseLogEntries(const QByteArray& normalized);

// The entries of the log, newest first; empty lines and lines of fewer than six fields are
// skipped. Reads logs written by the Windows version too.
QList<LogEntry> ReadLog();
// Deletes the log file.
void PurgeLog();

} // namespace kestrane
