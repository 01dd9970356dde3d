#include "text/EditableText.h"

#include "text/TextEncoding.h"

namespace kestrane {

namespace {

const QByteArray kUtf8Mark("\xEF\xBB\xBF", 3);

bool AllLineEndsAreCrLf(const QByteArray& bytes) {
    const qsizetype lineFeeds = bytes.count('\n');
    return lineFeeds > 0 && bytes.count("\r\n") == lineFeeds;
}

} // namespace

EditableText ReadEditableText(const QByteArray& bytes) {
    EditableText result;
    QByteArray body = bytes;
    if (body.startsWith(kUtf8Mark) && IsValidUtf8(body.mid(3))) {
        result.format.byteOrderMark = true;
        body.remove(0, 3);
    }
    if (result.format.byteOrderMark || IsValidUtf8(body)) {
        result.text = QString::fromUtf8(body);
    } else {
        result.format.encoding = TextFileFormat::Encoding::Windows1252;
        result.text = FromWindows1252(body);
    }
    result.format.crlf = AllLineEndsAreCrLf(body);
    if (result.format.crlf)
        result.text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return result;
}

std::optional<QByteArray> WriteEditableText(const QString& text, const TextFileFormat& format) {
    QString lines = text;
    if (format.crlf)
        lines.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    if (format.encoding == TextFileFormat::Encoding::Windows1252) {
        QByteArray bytes;
        if (!ToWindows1252(lines, bytes))
            return std::nullopt;
        return bytes;
    }
    return (format.byteOrderMark ? kUtf8Mark : QByteArray()) + lines.toUtf8();
}

} // namespace kestrane
