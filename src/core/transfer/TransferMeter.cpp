/*
 * Turns bytes moved and elapsed time into a transfer window's progress text. It remembers the last
 * whole second and the last remaining-time text, so rate and remaining lines are computed at most
 * once per second and sent only when changed.
 */
#include "transfer/TransferMeter.h"

#include "text/Formatting.h"

#include <cmath>

namespace kestrane {

TransferMeter::Lines TransferMeter::Update(qint64 done, qint64 elapsedMs) {
    Lines lines;
    if (m_total > 0) {
        lines.percent = int(std::lround(double(done) * 100.0 / double(m_total)));
        lines.done = QStringLiteral("%1%  (%2 de %3)")
                         .arg(lines.percent)
                         .arg(FormatSize(done), FormatSize(m_total));
    } else if (m_total == 0) {
        lines.percent = 100;
        lines.done = QStringLiteral("100%  (%1 de %1)").arg(FormatSize(qint64(0)));
    } else {
        lines.done = FormatSize(done);
    }
    // Rounded to the nearest second: 2499 ms gives 2 and 2500 ms gives 3.
    const qint64 elapsed = (elapsedMs + 500) / 1000;
    if (elapsed == m_lastSecond)
        return lines;
    m_lastSecond = elapsed;
    if (elapsed < 3 || done <= 0)
        return lines;
    QLocale locale = UiLocale();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    lines.rate =
        locale.toString(double(done) / 1024.0 / double(elapsed), 'f', 1) + QStringLiteral(" Ko/s");
    if (m_total >= done) {
        // At the average rate so far, 250 of 1000 bytes in 10 s leaves 30 s.
        const double seconds = double(m_total - done) / double(done) * double(elapsed);
        const QString remaining = FormatDuration(std::llround(seconds), false);
        if (remaining != m_lastRemaining) {
            m_lastRemaining = remaining;
            lines.remaining = remaining;
        }
    }
    return lines;
}

} // namespace kestrane
