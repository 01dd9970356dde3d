// The activity-log reader: any file (ours or the Windows version's, damaged or not) is read
// without crashing, into at most 200 entries, and reads the same once rewritten our way.
#include "journal/ActivityLog.h"

#include <cstdint>
#include <cstdlib>

using namespace kestrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    int lines = 0;
    const QByteArray normalized = NormalizedLogBytes(bytes, &lines);
    const QList<LogEntry> entries = ParseLogEntries(normalized);
    if (entries.size() > kLogCapacity || entries.size() > lines)
        abort();
    int linesAgain = 0;
    if (NormalizedLogBytes(normalized, &linesAgain) != normalized || linesAgain != lines)
        abort();
    return 0;
}
