// Stored passwords: any stored text decodes without crashing, and any password comes back
// exactly as it was typed after being stored.
#include "scrambling/PasswordCodec.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace kestrane;

namespace {

bool IsWellFormed(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    DecodePassword(QString::fromLatin1(bytes));

    QString password(qsizetype(size / sizeof(char16_t)), Qt::Uninitialized);
    memcpy(password.data(), data, size_t(password.size()) * sizeof(char16_t));
    if (!IsWellFormed(password))
        return 0;
    const QString stored = EncodePassword(password);
    if (DecodePassword(stored) != password)
        abort();
    return 0;
}
