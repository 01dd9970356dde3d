/*
 * Converts between file bytes and text. DecodeFileText drops a UTF-8 byte order mark and reads the
 * rest as UTF-8 when IsValidUtf8 accepts it, otherwise through FromWindows1252. ToWindows1252
 * turns text back into single bytes, using the same kHighControls table for the bytes 0x80 to
 * 0x9F.
 */
#include "settings/TextEncoding.h"

#include <QStringDecoder>
#include <array>

namespace kestrane {

namespace {

// Unicode code points of the bytes 0x80 to 0x9F; the other bytes are their own code point.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

bool IsValidUtf8(const QByteArray& bytes) {
    // Stateless, so only these bytes are judged, and an invalid or cut-off sequence anywhere in
    // them sets hasError.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString ignored = decoder.decode(bytes);
    return !decoder.hasError();
}

QString FromWindows1252(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && byte <= 0x9F)
            text.append(QChar(kHighControls[byte - 0x80]));
        else
            text.append(QChar(char16_t{byte}));
    }
    return text;
}

bool ToWindows1252(const QString& text, QByteArray& out) {
    out.clear();
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t code = ch.unicode();
        // Code points below 0x80 and from 0xA0 to 0xFF become the byte of the same value (U+00E9
        // gives 0xE9); only the rest are looked up in the table.
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            out.append(static_cast<char>(code));
            continue;
        }
        bool found = false;
        for (std::size_t i = 0; i < kHighControls.size(); ++i) {
            if (kHighControls[i] == code) {
                out.append(static_cast<char>(0x80 + i));
                found = true;
                break;
            }
        }
        // A character with no byte ends the conversion with false, and out then holds only the
        // bytes of the characters before it.
        if (!found)
            return false;
    }
    return true;
}

QString DecodeFileText(const QByteArray& bytes) {
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    if (IsValidUtf8(body))
        return QString::fromUtf8(body);
    return FromWindows1252(body);
}

} // namespace kestrane
