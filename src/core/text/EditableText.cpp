#include "text/EditableText.h"

#include "text/TextEncoding.h"

#include <QHash>
#include <algorithm>

namespace kestrane {

namespace {

const QByteArray kUtf8Mark("\xEF\xBB\xBF", 3);
const QByteArray kUtf16LittleMark("\xFF\xFE", 2);
const QByteArray kUtf16BigMark("\xFE\xFF", 2);

// What a text box turns into a break of its own.
constexpr std::array<char16_t, 3> kBreakers = {0x2029, 0xFDD0, 0xFDD1};

// The mark comes first, then each UTF-16 code unit as two bytes in the chosen order. A surrogate
// pair passes through as its two units.
QByteArray ToUtf16(const QString& text, bool bigEndian) {
    QByteArray bytes = bigEndian ? kUtf16BigMark : kUtf16LittleMark;
    bytes.reserve(bytes.size() + text.size() * 2);
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        const char high = static_cast<char>(code >> 8);
        const char low = static_cast<char>(code & 0xFF);
        bytes.append(bigEndian ? high : low);
        bytes.append(bigEndian ? low : high);
    }
    return bytes;
}

// For each character a text box would break on that the text holds, a private-use character
// the text does not hold (null for the others, so that what the user types stays as typed).
std::array<QChar, 3> FreeStandIns(const QString& text) {
    std::array<QChar, 3> standIns{};
    char16_t code = 0xF8FF;
    for (std::size_t i = 0; i < kBreakers.size(); ++i) {
        if (!text.contains(QChar(kBreakers[i])))
            continue;
        while (code >= 0xE000 && text.contains(QChar(code)))
            --code;
        if (code < 0xE000)
            break; // a file holding every private character: left as it is
        standIns[i] = QChar(code--);
    }
    return standIns;
}

} // namespace

std::optional<EditableText> ReadEditableText(const QByteArray& bytes, QString* why) {
    EditableText result;
    QString decoded;
    if (bytes.startsWith(kUtf16LittleMark) || bytes.startsWith(kUtf16BigMark)) {
        const bool bigEndian = bytes.startsWith(kUtf16BigMark);
        std::optional<QString> text = FromUtf16(QByteArrayView(bytes).sliced(2), bigEndian);
        if (!text) {
            if (why)
                *why = QStringLiteral("il annonce le codage UTF-16 mais ses octets ne le suivent "
                                      "pas.");
            return std::nullopt;
        }
        result.format.encoding = bigEndian ? TextFileFormat::Encoding::Utf16BigEndian
                                           : TextFileFormat::Encoding::Utf16LittleEndian;
        decoded = *text;
    } else {
        QByteArrayView body = bytes;
        // The UTF-8 mark counts only when the rest is valid UTF-8. Otherwise its three bytes stay
        // in the body and are decoded with the rest as Windows-1252 characters.
        if (bytes.startsWith(kUtf8Mark) && IsValidUtf8(bytes.mid(3))) {
            result.format.byteOrderMark = true;
            body = body.sliced(3);
        }
        if (result.format.byteOrderMark || IsValidUtf8(body.toByteArray())) {
            decoded = QString::fromUtf8(body);
        } else {
            result.format.encoding = TextFileFormat::Encoding::Windows1252;
            decoded = FromWindows1252(body.toByteArray());
        }
    }
    // The check comes after decoding, so the zero bytes of a UTF-16 file do not count; only a
    // decoded U+0000 refuses the file.
    if (decoded.contains(QChar(u'\0'))) {
        if (why)
            *why = QStringLiteral("il contient des caractères nuls : ce n'est pas un texte que "
                                  "l'éditeur peut modifier sans l'abîmer.");
        return std::nullopt;
    }

    // Lines with their own ends: LF, CR LF, or CR alone.
    result.standIns = FreeStandIns(decoded);
    QString text;
    text.reserve(decoded.size());
    QString line;
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const QChar c = decoded[i];
        if (c == u'\r' || c == u'\n') {
            // A CR followed by LF is one end of two characters; CR or LF alone is one. Example:
            // "a\r\nb\rc" gives text "a\nb\nc" and lineEnds "\r\n" and "\r", plus the empty end
            // added after the loop.
            const bool crlf = c == u'\r' && i + 1 < decoded.size() && decoded[i + 1] == u'\n';
            result.lineEnds.append(crlf ? QStringLiteral("\r\n") : QString(c));
            if (crlf)
                ++i;
            text += QLatin1Char('\n');
            continue;
        }
        const auto breaker = std::find(kBreakers.begin(), kBreakers.end(), c.unicode());
        const QChar standIn =
            breaker == kBreakers.end() ? QChar() : result.standIns[breaker - kBreakers.begin()];
        text += standIn.isNull() ? c : standIn;
    }
    // This keeps exactly one entry in lineEnds for each line of text split on "\n".
    result.lineEnds.append(QString()); // the last line
    result.text = text;
    return result;
}

std::optional<QByteArray> WriteEditableText(const QString& edited, const EditableText& original) {
    // The file's most common line end, for new lines.
    QHash<QString, int> counts;
    for (const QString& end : original.lineEnds) {
        if (!end.isEmpty())
            ++counts[end];
    }
    // LF is used when the file has no line end at all; otherwise the end counted most often wins.
    QString usual = QStringLiteral("\n");
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > counts.value(usual))
            usual = it.key();
    }

    // Lines kept from the file at its start and at its end keep their ends; lines between them
    // take the end of the line that was at their place, if any.
    const QStringList before = original.text.split(QLatin1Char('\n'));
    const QStringList after = edited.split(QLatin1Char('\n'));
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype head = 0;
    // Example: before "a\nb\nc", after "x\na\nb\nc". Head is 0 and tail is 3, so "a" takes
    // lineEnds[1 - 4 + 3], the end it had, and the new "x" takes lineEnds[0], the end of the line
    // that stood first.
    while (head < shorter && before[head] == after[head])
        ++head;
    qsizetype tail = 0;
    // The bound shorter - head keeps any line from being counted in both head and tail.
    while (tail < shorter - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    const auto endOf = [&](qsizetype line) -> QString {
        // The edited text's last line gets no end, as the file's last line had none.
        if (line == after.size() - 1)
            return {};
        QString end;
        if (line < head)
            end = original.lineEnds.value(line);
        else if (line >= after.size() - tail)
            end = original.lineEnds.value(line - after.size() + before.size());
        else
            end = original.lineEnds.value(line);
        return end.isEmpty() ? usual : end;
    };

    QString text;
    text.reserve(edited.size() + after.size());
    for (qsizetype line = 0; line < after.size(); ++line) {
        for (const QChar c : after[line]) {
            const auto standIn = std::find(original.standIns.begin(), original.standIns.end(), c);
            text += standIn == original.standIns.end() || c.isNull()
                        ? c
                        : QChar(kBreakers[standIn - original.standIns.begin()]);
        }
        text += endOf(line);
    }

    switch (original.format.encoding) {
    case TextFileFormat::Encoding::Windows1252: {
        QByteArray bytes;
        if (!ToWindows1252(text, bytes))
            return std::nullopt;
        return bytes;
    }
    case TextFileFormat::Encoding::Utf16LittleEndian:
        return ToUtf16(text, false);
    case TextFileFormat::Encoding::Utf16BigEndian:
        return ToUtf16(text, true);
    case TextFileFormat::Encoding::Utf8:
        break;
    }
    return (original.format.byteOrderMark ? kUtf8Mark : QByteArray()) + text.toUtf8();
}

} // namespace kestrane
