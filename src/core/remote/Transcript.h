#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <mutex>

namespace kestrane {

// What was said with a server: commands sent, replies, the library's own notes, later TLS and
// SSH details. Bounded (the newest lines are kept), secrets masked before anything is kept:
// the password and the key's passphrase never appear, nor the argument of a PASS command.
class Transcript {
public:
    enum class Kind { Sent, Received, Note };
    static constexpr qsizetype kMaxLines = 400;
    static constexpr qsizetype kMaxLineLength = 400;

    // The texts that must never be kept.
    void SetSecrets(const QStringList& secrets);
    void Add(Kind kind, const QString& text);
    void Clear();
    // One line per entry, "> " before what was sent, "< " before what came, "* " before notes.
    QString Text() const;
    QStringList Lines() const;
    bool IsEmpty() const;

private:
    QString Masked(QString text) const;

    mutable std::mutex m_lock;
    QStringList m_secrets;
    QStringList m_lines;
};

// Whether transcripts are also written to "Kestrane-trace.log" in the data folder (an option of
// the settings file: "TraceProtocole" in the standard section), and the writing itself:
// bounded to 1 MiB, the previous one kept as "Kestrane-trace.log.1".
bool TraceFileWanted();
// For tests: overrides the settings file.
void SetTraceFileWanted(bool wanted);
void AppendToTraceFile(const QString& account, const QStringList& lines);

} // namespace kestrane
