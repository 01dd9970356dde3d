#pragma once

#include "ftp/RemoteEntry.h"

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

// A whole listing. Entries named "." or "..", and names holding "/" or "\" (which could lead
// a local path elsewhere), are dropped.
RemoteEntries ParseListing(const QByteArray& text, bool mlsd,
                           const QDate& today = QDate::currentDate());

// Whether a listed name may be used as one path component.
bool IsSafeEntryName(const QString& name);

} // namespace kestrane
