#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <optional>

// A text file of the site as the editor reads and writes it. Every byte nobody touched comes
// back unchanged: the encoding (UTF-8 with or without its mark, UTF-16 with its mark,
// Windows-1252), each line's own end (LF, CR LF or CR, mixed as they were), and characters
// that a text box would take for line breaks.
namespace kestrane {

struct TextFileFormat {
    enum class Encoding { Utf8, Windows1252, Utf16LittleEndian, Utf16BigEndian };
    Encoding encoding = Encoding::Utf8;
    bool byteOrderMark = false; // UTF-8's; UTF-16 always has one
};

struct EditableText {
    // The lines joined by "\n", as the editor shows them. Characters that a text box turns into
    // a break of its own (U+2029, and U+FDD0 and U+FDD1, which mark frames) are replaced by
    // private-use characters the file does not hold, shown as such and put back on writing.
    QString text;
    TextFileFormat format;
    QList<QString> lineEnds; // each line's own end; the last line has none
    std::array<QChar, 3> standIns{};
};

// Nothing, with the reason in French, for a file the editor must not open: NUL characters (a
// binary file), or a UTF-16 mark followed by what is not UTF-16.
std::optional<EditableText> ReadEditableText(const QByteArray& bytes, QString* why = nullptr);

// The edited text (lines joined by "\n") in the file's encoding. Lines kept from the file keep
// their ends; new lines take the file's most common one. Nothing when a character cannot be
// stored in Windows-1252.
std::optional<QByteArray> WriteEditableText(const QString& edited, const EditableText& original);

} // namespace kestrane
