#pragma once

#include "profiles/ConnectionProfile.h"

#include <QString>
#include <QStringList>

// Where an upload run puts each file, the public address it gets, and the texts of its progress.
namespace kestrane {

// "/" + subdomain (when there is one), the destination ("/" first when it is empty), "/", the
// name; a leading "//" is dropped. No subdomain and no destination: the bare name.
QString RemotePathFor(const ConnectionProfile& profile, const QString& name);
// The address that reaches a file sent: the profile's public address + destination + "/" + the
// name as sent, encoded as the browser's copied addresses are (`EncodedPublicAddress`).
QString PublicAddressFor(const ConnectionProfile& profile, const QString& name);
// The addresses one per line.
QString ClipboardText(const QStringList& addresses);

int PercentOf(qint64 done, qint64 total);
// "Kestrane - 37% envoyés".
QString RunCaption(int percent);
// "37%  (1,00 Mo de 2,70 Mo)".
QString ShareText(int percent, qint64 done, qint64 total);
// "1234,0 Ko/s": whole kilobytes, the decimal always 0.
QString RateText(qint64 bytesPerSecond);
// The pace servers achieved over a run: the bytes of the files sent over the time each took
// up to the server's final reply. Files too small or too quick to time tell nothing and are
// left out; 0 until one counts.
class RateMeter {
public:
    static constexpr qint64 kSmallestBytes = 64 * 1024;
    static constexpr qint64 kShortestNs = 250'000'000;
    void Add(qint64 bytes, qint64 nanoseconds);
    qint64 BytesPerSecond() const;

private:
    qint64 m_bytes = 0;
    qint64 m_nanoseconds = 0;
};

// Seconds left at the pace so far; -1 while too early to tell.
qint64 RemainingSeconds(qint64 done, qint64 total, qint64 elapsedSeconds);

} // namespace kestrane
