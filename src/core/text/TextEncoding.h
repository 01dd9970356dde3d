#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace kestrane {

// Files written by the Windows version of the program are in Windows-1252; ours are UTF-8;
// some editors save UTF-16 with a byte-order mark. Reading accepts all three: the encoding its
// byte-order mark names, else UTF-8, line by line, each line that is not valid UTF-8 being
// read as Windows-1252. Nothing when a UTF-16 mark is followed by bytes that are not UTF-16.
std::optional<QString> DecodeFileTextStrictly(const QByteArray& bytes);
// The same, falling back to Windows-1252 where the strict reading gives nothing.
QString DecodeFileText(const QByteArray& bytes);

bool IsValidUtf8(const QByteArray& bytes);

// Windows-1252 with the five unassigned bytes mapped to the C1 control of the same value, as
// Windows itself does, so that every byte sequence decodes and encodes back unchanged.
QString FromWindows1252(const QByteArray& bytes);

// Encodes text as Windows-1252. Returns false (and leaves `out` unspecified) when a character
// has no Windows-1252 byte.
bool ToWindows1252(const QString& text, QByteArray& out);

// UTF-16 without its mark, read by hand: Qt's decoder lets an odd last byte and lone
// surrogates through. Nothing for such bytes.
std::optional<QString> FromUtf16(QByteArrayView bytes, bool bigEndian);

} // namespace kestrane
