#pragma once

#include "transfer/TransferMeter.h"

#include <QElapsedTimer>
#include <QList>

class QLabel;
class QProgressBar;

namespace kestrane {

class RemoteJob;
struct TransferProgress;

// The progress rows of a transfer window (what was moved, the time left, the throughput) and
// its bar, fed with the engine's progress reports.
class TransferRows {
public:
    TransferRows(QLabel* done, QLabel* remaining, QLabel* rate, QProgressBar* bar)
        : m_done(done), m_remaining(remaining), m_rate(rate), m_bar(bar) {}

    // At the start of a transfer; a receive shows "N/A" for the time rows until they are known.
    void Start(bool notYetKnown);
    // Starts the rows and shows the job's progress as it comes.
    void Follow(RemoteJob* job, bool notYetKnown);
    void Show(const TransferProgress& progress);
    // The transfer failed: nothing may look complete.
    void ShowFailure();

private:
    QLabel* m_done;
    QLabel* m_remaining;
    QLabel* m_rate;
    QProgressBar* m_bar;
    TransferMeter m_meter{-1};
    qint64 m_total = -2; // not yet told
    QElapsedTimer m_clock;
};

} // namespace kestrane
