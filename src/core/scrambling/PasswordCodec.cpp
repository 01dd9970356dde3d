#include "scrambling/PasswordCodec.h"

#include "scrambling/Cipher.h"
#include "text/TextEncoding.h"

#include <QStringDecoder>
#include <algorithm>

namespace kestrane {

namespace {

const QByteArray kPasswordKey = QByteArrayLiteral("Carabistouille");

QByteArray Scrambled(const QByteArray& bytes) {
    Cipher cipher;
    cipher.SetKeyString(kPasswordKey);
    cipher.SetText(bytes);
    cipher.DoXor();
    return cipher.Text();
}

// Passwords are scrambled as Windows-1252 bytes, as the Windows version wrote them. A password
// with characters beyond Windows-1252 goes as UTF-8 behind a mark (the UTF-8 byte-order mark),
// and so does one whose Windows-1252 bytes begin with that mark: the stored bytes say how to
// read them, whatever they happen to look like.
const QByteArray kUtf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");

QByteArray PasswordBytes(const QString& password) {
    QByteArray bytes;
    if (ToWindows1252(password, bytes) && !bytes.startsWith(kUtf8Mark))
        return bytes;
    return kUtf8Mark + password.toUtf8();
}

QString PasswordText(const QByteArray& bytes) {
    if (bytes.startsWith(kUtf8Mark)) {
        // A U+FEFF typed at the start of the password is a character, not a mark to drop.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom);
        const QString text = utf8.decode(QByteArrayView(bytes).sliced(kUtf8Mark.size()));
        if (!utf8.hasError())
            return text;
    }
    return FromWindows1252(bytes);
}

bool IsHexDigits(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    });
}

} // namespace

QString EncodePassword(const QString& password) {
    return QString::fromLatin1(Scrambled(PasswordBytes(password)).toHex().toUpper());
}

QString DecodePassword(const QString& hex) {
    if (!IsHexDigits(hex))
        return QString();
    QByteArray bytes;
    bytes.reserve((hex.size() + 1) / 2);
    for (qsizetype i = 0; i < hex.size(); i += 2)
        bytes.append(static_cast<char>(hex.mid(i, 2).toInt(nullptr, 16)));
    return PasswordText(Scrambled(bytes));
}

} // namespace kestrane
