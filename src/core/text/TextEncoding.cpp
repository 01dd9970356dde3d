/*
 * Converts file bytes to text and back among UTF-8, UTF-16 and Windows-1252. Windows-1252 uses one
 * 32-entry table for the bytes 0x80 to 0x9F in both directions, and every other byte stands for
 * the code point of its own value. DecodeFileTextStrictly chooses the encoding from a byte-order
 * mark. Without one, it tries UTF-8 on the whole body and then line by line. DecodeFileText adds a
 * final Windows-1252 reading when the strict one gives nothing.
 */
#include "text/TextEncoding.h"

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
    // Stateless, so the whole buffer is judged in this one call and nothing is held back for a
    // later one; the decoded text itself is discarded.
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
        // These code points are their own byte. Any other character must be found in the table,
        // where index i gives the byte 0x80 + i. Surrogate halves are never there, so text outside
        // the Basic Multilingual Plane returns false.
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
        if (!found)
            return false;
    }
    return true;
}

namespace {

bool DecodeUtf8(QByteArrayView bytes, QString& text) {
    // ConvertInitialBom keeps a leading byte-order mark as a character: the file's own mark was
    // already cut off, so a mark at the start of a line is text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    text = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

std::optional<QString> DecodeFileTextStrictly(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE"))
        return FromUtf16(QByteArrayView(bytes).sliced(2), false);
    if (bytes.startsWith("\xFE\xFF"))
        return FromUtf16(QByteArrayView(bytes).sliced(2), true);
    const qsizetype skip = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const QByteArrayView body = QByteArrayView(bytes).sliced(skip);
    QString text;
    if (DecodeUtf8(body, text))
        return text;
    // Some lines are not UTF-8: each line is read on its own, so that a file of ours in which
    // one line was edited with a Windows-1252 editor keeps its other lines as they were.
    text.clear();
    text.reserve(body.size());
    qsizetype start = 0;
    // The test is <= so the text after the last '\n' is read even when empty. For "a\nb" the lines
    // are "a" (end 1, newline added) and "b" (end 3, none), and then start 4 ends the loop.
    while (start <= body.size()) {
        qsizetype end = body.indexOf('\n', start);
        if (end < 0)
            end = body.size();
        const QByteArrayView line = body.sliced(start, end - start);
        QString decoded;
        text += DecodeUtf8(line, decoded) ? decoded : FromWindows1252(line.toByteArray());
        if (end < body.size())
            text += QLatin1Char('\n');
        start = end + 1;
    }
    return text;
}

QString DecodeFileText(const QByteArray& bytes) {
    if (std::optional<QString> text = DecodeFileTextStrictly(bytes))
        return *text;
    return FromWindows1252(bytes);
}

std::optional<QString> FromUtf16(QByteArrayView bytes, bool bigEndian) {
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto high = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 0 : 1)]);
        const auto low = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 1 : 0)]);
        text[i] = QChar(char16_t(high << 8 | low));
    }
    // A high surrogate directly followed by a low one passes as a pair; any other surrogate
    // rejects the text, including a high one in the last unit.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return std::nullopt;
    }
    return text;
}

} // namespace kestrane
