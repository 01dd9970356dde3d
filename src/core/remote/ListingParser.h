#pragma once

#include "remote/RemoteEntry.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <optional>

// Folder listings as servers send them: MLSD facts, or LIST text in the Unix (ls -l) or the
// DOS/IIS style. Lines that cannot be read are skipped.
namespace kestrane {

// One MLSD line: "fact=value;fact=value; name". Entries of the folder itself or its parent
// ("cdir", "pdir") give nothing.
std::optional<RemoteEntry> ParseMlsdLine(const QString& line);

// One LIST line, Unix or DOS style. Dates without a year are placed in the twelve months up to
// `today` (plus a day for clocks that differ).
std::optional<RemoteEntry> ParseListLine(const QString& line, const QDate& today);

// Reads a listing as it arrives, line by line, keeping only the entries, so that memory stays
// near the size of what is kept whatever a server sends. Entries named "." or "..", and names
// holding "/" or "\" (which could lead a local path elsewhere), are dropped; names with other
// control characters are kept for display (the engine refuses them in commands). A line longer
// than `maxLineBytes` is skipped whole.
class ListingReader {
public:
    struct Limits {
        qint64 maxBytes = qint64(256) * 1024 * 1024;
        qsizetype maxEntries = 2'000'000;
        qsizetype maxLineBytes = 64 * 1024;
    };

    explicit ListingReader(bool mlsd, QDate today = QDate::currentDate());
    ListingReader(bool mlsd, QDate today, Limits limits);

    // Takes the next piece of the listing; false once a limit is passed (nothing more is read).
    bool Feed(const char* data, qsizetype size);
    // Reads a last line that has no line break after it.
    void Finish();
    bool LimitPassed() const { return m_limitPassed; }
    const Limits& GetLimits() const { return m_limits; }
    RemoteEntries TakeEntries() { return std::move(m_entries); }

private:
    void ReadLine(QByteArrayView line);

    bool m_mlsd;
    QDate m_today;
    Limits m_limits;
    qint64 m_bytes = 0;
    QByteArray m_partial;
    bool m_skippingLongLine = false;
    bool m_limitPassed = false;
    RemoteEntries m_entries;
    bool m_lastLineWasEntry = false; // the line before gave the last entry
};

// A whole listing held in memory, read as ListingReader does.
RemoteEntries ParseListing(const QByteArray& text, bool mlsd,
                           const QDate& today = QDate::currentDate());

// Whether a listed name may be used as one path component.
bool IsSafeEntryName(const QString& name);

} // namespace kestrane
