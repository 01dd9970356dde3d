#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A text file of the site as the editor reads and writes it: the encoding and the line ends it
// had come back unchanged, so that saving an untouched file gives the same bytes.
namespace kestrane {

struct TextFileFormat {
    enum class Encoding { Utf8, Windows1252 };
    Encoding encoding = Encoding::Utf8;
    bool byteOrderMark = false; // UTF-8 only
    bool crlf = false;          // every line end was CR LF
};

struct EditableText {
    QString text; // lines ended by "\n"
    TextFileFormat format;
};

// Valid UTF-8 (with or without a byte-order mark) is read as UTF-8, anything else as
// Windows-1252. Line ends become "\n" only when all of them were CR LF.
EditableText ReadEditableText(const QByteArray& bytes);

// The text in the file's format; nothing when a character cannot be stored in Windows-1252.
std::optional<QByteArray> WriteEditableText(const QString& text, const TextFileFormat& format);

} // namespace kestrane
