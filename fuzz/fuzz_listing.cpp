// Folder listings from a server: any bytes, cut anywhere, never crash the reader, and the
// entries do not depend on how the listing was cut.
#include "remote/ListingParser.h"

#include <cstdint>
#include <cstdlib>

using namespace kestrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const bool mlsd = data[0] & 1;
    const qsizetype cut = 1 + data[1];
    const QByteArray text(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    const QDate today(2026, 12, 12);

    ListingReader::Limits limits;
    limits.maxLineBytes = 512;
    limits.maxEntries = 100000;
    ListingReader whole(mlsd, today, limits);
    whole.Feed(text.constData(), text.size());
    whole.Finish();
    const RemoteEntries expected = whole.TakeEntries();

    ListingReader pieces(mlsd, today, limits);
    for (qsizetype at = 0; at < text.size(); at += cut)
        pieces.Feed(text.constData() + at, std::min(cut, text.size() - at));
    pieces.Finish();
    const RemoteEntries got = pieces.TakeEntries();

    if (got.size() != expected.size())
        abort();
    for (qsizetype i = 0; i < got.size(); ++i) {
        if (got[i].name != expected[i].name || got[i].size != expected[i].size ||
            !IsSafeEntryName(got[i].name) || got[i].size < 0)
            abort();
    }
    return 0;
}
