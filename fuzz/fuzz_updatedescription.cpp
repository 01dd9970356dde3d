// The update description's reader: whatever a server sends in its place (a web page, binary
// junk, endless lines) is read without crashing, and what it accepts is a description: a
// version of digits and dots, a web address to download from (or none), lines of bounded
// length.
#include "update/UpdateCheck.h"

#include <cstdint>
#include <cstdlib>

using namespace kestrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<UpdateInfo> info = ParseUpdateDescription(bytes);
    if (!info)
        return 0;
    for (const QString* line :
         {&info->version, &info->date, &info->time, &info->address, &info->size}) {
        if (line->size() > kMaxUpdateLine || line->contains(QLatin1Char('\n')) ||
            line->contains(QLatin1Char('\r')))
            abort();
    }
    if (info->version.isEmpty() || (!info->address.isEmpty() && !IsWebAddress(info->address)))
        abort();
    for (const QChar c : info->version) {
        if (!c.isDigit() && c != QLatin1Char('.'))
            abort();
    }
    return 0;
}
