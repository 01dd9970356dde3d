#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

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

// Records one entry, dated now, at the top of the log. A failure to write is not reported: the
// operation being recorded goes on.
void LogAction(const QString& account, const QString& folder, const QString& action,
               const QString& object, const QString& detail);
// Puts a whole line at the top of the log file and keeps the newest 200. The file is replaced
// whole, so a crash never leaves it half-written.
void AppendLogLine(const QString& line);

// The entries of the log, newest first; empty lines and lines of fewer than six fields are
// skipped. Reads logs written by the Windows version too.
QList<LogEntry> ReadLog();
// Deletes the log file.
void PurgeLog();

} // namespace kestrane
