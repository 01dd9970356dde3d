#pragma once

#include <QString>

// The three progress lines of a single-file transfer window: what was moved, the time left and
// the throughput, the last two from the third second on.
namespace kestrane {

class TransferMeter {
public:
    // `total` is -1 when the size is not known.
    explicit TransferMeter(qint64 total) : m_total(total) {}

    struct Lines {
        int percent = 0;
        QString done;      // "45%  (1,22 Mo de 2,71 Mo)", or "1,22 Mo" when the size is unknown
        QString remaining; // empty: leave the line as it is
        QString rate;      // empty: leave the line as it is
    };
    // `done` bytes after `elapsedMs` milliseconds of transfer.
    Lines Update(qint64 done, qint64 elapsedMs);

private:
    qint64 m_total;
    qint64 m_lastSecond = -1;
    QString m_lastRemaining;
};

} // namespace kestrane
