#include "text/LineReader.h"

namespace kestrane {

bool ReadLines(QIODevice& device, qsizetype maxLineBytes,
               const std::function<bool(const QByteArray& line)>& line, LineReaderStats* stats) {
    LineReaderStats counts;
    QByteArray current;
    bool tooLong = false;
    bool more = true;
    const auto finish = [&]() {
        if (tooLong) {
            ++counts.skippedLong;
            tooLong = false;
            current.clear();
            return true;
        }
        if (current.endsWith('\r'))
            current.chop(1);
        ++counts.lines;
        const bool goOn = line(current);
        current.clear();
        return goOn;
    };
    char chunk[64 * 1024];
    while (more) {
        const qint64 got = device.read(chunk, sizeof chunk);
        if (got < 0) {
            if (stats)
                *stats = counts;
            return false;
        }
        if (got == 0)
            break;
        qsizetype start = 0;
        while (start < got) {
            const char* end =
                static_cast<const char*>(memchr(chunk + start, '\n', size_t(got - start)));
            const qsizetype stop = end ? qsizetype(end - chunk) : qsizetype(got);
            if (!tooLong) {
                if (current.size() + (stop - start) > maxLineBytes + 1) { // room for a CR
                    tooLong = true;
                    current.clear();
                } else {
                    current.append(chunk + start, stop - start);
                }
            }
            start = stop + 1;
            if (end && !finish()) {
                more = false;
                break;
            }
        }
    }
    if (more && (!current.isEmpty() || tooLong))
        finish();
    if (stats)
        *stats = counts;
    return true;
}

} // namespace kestrane
