/*
 * Turns a password into uppercase hexadecimal text for the settings file and back. The password's
 * bytes, in Windows-1252 when possible and UTF-8 otherwise, go through Scrambled. Decoding runs
 * the same Scrambled step on the bytes read from the hex, then picks their text encoding.
 */
#include "settings/PasswordCodec.h"

#include "settings/Cipher.h"
#include "settings/TextEncoding.h"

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

// Passwords written by the Windows version are Windows-1252 bytes; characters beyond it go as
// UTF-8.
QByteArray PasswordBytes(const QString& password) {
    QByteArray bytes;
    if (ToWindows1252(password, bytes))
        return bytes;
    return password.toUtf8();
}

QString PasswordText(const QByteArray& bytes) {
    if (IsValidUtf8(bytes))
        return QString::fromUtf8(bytes);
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
    // Two hex digits per byte: a five-byte password gives ten characters.
    return QString::fromLatin1(Scrambled(PasswordBytes(password)).toHex().toUpper());
}

QString DecodePassword(const QString& hex) {
    // Any character outside 0-9, a-f and A-F makes the result empty.
    if (!IsHexDigits(hex))
        return QString();
    QByteArray bytes;
    bytes.reserve((hex.size() + 1) / 2);
    // An odd length leaves one digit for the last byte: "4A3" gives 0x4A and 0x03.
    for (qsizetype i = 0; i < hex.size(); i += 2)
        bytes.append(static_cast<char>(hex.mid(i, 2).toInt(nullptr, 16)));
    return PasswordText(Scrambled(bytes));
}

} // namespace kestrane
