/*
 * Helpers for an upload run with no shared state: they build each file's server path and public
 * address, and turn byte counts and timings into percentages, captions, rates and time left.
 */
#include "send/UploadRules.h"

#include "site/FileActions.h"
#include "text/Formatting.h"

#include <cmath>

namespace kestrane {

QString RemotePathFor(const ConnectionProfile& profile, const QString& name) {
    QString path;
    if (!profile.subdomain.isEmpty())
        path += QLatin1Char('/');
    path += profile.subdomain;
    if (profile.destination.isEmpty())
        path += QLatin1Char('/');
    path += profile.destination + QLatin1Char('/') + name;
    // With no subdomain and no destination the path is "//" + name, and this drop leaves the bare
    // name, e.g. "a.txt".
    if (path.startsWith(QLatin1String("//")))
        path.remove(0, 2);
    return path;
}

QString PublicAddressFor(const ConnectionProfile& profile, const QString& name) {
    return EncodedPublicAddress(profile.publicAddress, profile.destination, name);
}

QString ClipboardText(const QStringList& addresses) {
    return addresses.join(QLatin1Char('\n'));
}

int PercentOf(qint64 done, qint64 total) {
    if (done <= 0 || total <= 0)
        return 0;
    // Rounded to the nearest point and capped at 100: done 3 of 7 gives 300/7 = 42.86, so 43.
    return static_cast<int>(
        std::min<qint64>(100, std::llround(double(done) * 100.0 / double(total))));
}

QString RunCaption(int percent) {
    return QStringLiteral("Kestrane - ") + QString::number(percent) + QStringLiteral("% envoyé") +
           PluralS(percent);
}

QString ShareText(int percent, qint64 done, qint64 total) {
    return QString::number(percent) + QStringLiteral("%  (") + FormatSize(done) +
           QStringLiteral(" de ") + FormatSize(total) + QLatin1Char(')');
}

QString RateText(qint64 bytesPerSecond) {
    // Whole kilobytes by integer division: 1,265,000 bytes a second gives 1235.
    return QString::number(bytesPerSecond / 1024) + UiLocale().decimalPoint() +
           QStringLiteral("0 Ko/s");
}

void RateMeter::Add(qint64 bytes, qint64 nanoseconds) {
    // Samples under 64 KiB or 250 ms are dropped, so only large, long sends shape the pace.
    if (bytes < kSmallestBytes || nanoseconds < kShortestNs)
        return;
    m_bytes += bytes;
    m_nanoseconds += nanoseconds;
}

qint64 RateMeter::BytesPerSecond() const {
    if (m_nanoseconds <= 0)
        return 0;
    return static_cast<qint64>(double(m_bytes) * 1e9 / double(m_nanoseconds));
}

qint64 RemainingSeconds(qint64 done, qint64 total, qint64 elapsedSeconds) {
    if (elapsedSeconds <= 2 || done <= 0)
        return -1;
    // Extrapolates the pace so far: 25 of 100 bytes after 10 s gives 75/25 × 10 = 30 s left.
    return std::llround(double(total - done) / double(done) * double(elapsedSeconds));
}

} // namespace kestrane
