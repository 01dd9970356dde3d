#pragma once

#include <QString>

// Stored passwords: scrambled with the program's key and written as upper-case hexadecimal.
namespace kestrane {

QString EncodePassword(const QString& password);
// An empty password when the text is not made of hexadecimal digits.
QString DecodePassword(const QString& hex);

} // namespace kestrane
