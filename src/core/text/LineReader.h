#pragma once

#include <QByteArray>
#include <QIODevice>
#include <functional>

namespace kestrane {

// Reads a text file line by line without ever holding more than one line: lines end with LF
// (a CR before it is dropped); a line longer than `maxLineBytes` is skipped whole and counted,
// so a damaged or hostile file cannot fill the memory. `line` returns false to stop. False when
// the device failed to read.
struct LineReaderStats {
    qint64 lines = 0;
    qint64 skippedLong = 0;
};
bool ReadLines(QIODevice& device, qsizetype maxLineBytes,
               const std::function<bool(const QByteArray& line)>& line,
               LineReaderStats* stats = nullptr);

} // namespace kestrane
