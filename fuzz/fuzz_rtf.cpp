// The version history comes from the network as rich text: any bytes read without a crash or
// a hang, and never give more text than their length could hold.
#include "text/RtfReader.h"

#include <cstdint>
#include <cstdlib>

using namespace kestrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const RtfDocument document = ReadRtf(bytes);
    qsizetype characters = 0;
    for (const RtfParagraph& paragraph : document.paragraphs) {
        for (const RtfRun& run : paragraph.runs) {
            characters += run.text.size();
            if (run.format.halfPoints < 2 || run.format.halfPoints > 400)
                abort();
        }
    }
    if (characters > qsizetype(size) || document.paragraphs.size() > qsizetype(size) + 1)
        abort();
    return 0;
}
