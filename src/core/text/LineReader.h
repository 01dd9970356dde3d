#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>

namespace kestrane {

// Reads a text file line by line without ever holding more than one line, so that a damaged or
// hostile file cannot fill the memory. Lines end with LF, CR LF or CR alone. A line longer than
// `maxLineBytes` is skipped whole and counted. `line` returns false to stop.
struct LineReaderStats {
    qint64 lines = 0;
    qint64 skippedLong = 0;
};

// The lines as bytes. False when the device failed to read.
bool ReadLines(QIODevice& device, qsizetype maxLineBytes,
               const std::function<bool(const QByteArray& line)>& line,
               LineReaderStats* stats = nullptr);

// The lines as text, as the program's files are read: the encoding a byte-order mark names
// (UTF-8, or UTF-16 of either order), otherwise UTF-8, each line that is not valid UTF-8 being
// read as Windows-1252. False when the device failed to read or when a UTF-16 mark is followed
// by what is not UTF-16.
bool ReadTextLines(QIODevice& device, qsizetype maxLineBytes,
                   const std::function<bool(const QString& line)>& line,
                   LineReaderStats* stats = nullptr);

} // namespace kestrane
