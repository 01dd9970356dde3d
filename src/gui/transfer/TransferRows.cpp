/*
 * These methods feed a transfer window's three progress labels and its bar. Follow resets the rows
 * through Start, then routes every progress report of the job to Show. Show rebuilds the
 * TransferMeter whenever the reported size changes. m_total starts at -2, a value Show never
 * computes, so the first report always builds a fresh meter.
 */
#include "transfer/TransferRows.h"

#include "remote/RemoteJob.h"

#include <QLabel>
#include <QProgressBar>

namespace kestrane {

void TransferRows::Start(bool notYetKnown) {
    m_clock.start();
    m_total = -2;
    m_done->clear();
    const QString unknown = notYetKnown ? QStringLiteral("N/A") : QString();
    m_remaining->setText(unknown);
    m_rate->setText(unknown);
    m_bar->setValue(0);
}

void TransferRows::Follow(RemoteJob* job, bool notYetKnown) {
    Start(notYetKnown);
    // Using m_bar as the context drops the connection once the bar is destroyed.
    QObject::connect(job, &RemoteJob::progress, m_bar,
                     [this](const TransferProgress& progress) { Show(progress); });
}

void TransferRows::ShowFailure() {
    m_done->setText(QStringLiteral("Échec du transfert"));
    m_remaining->clear();
    m_rate->clear();
    m_bar->setValue(0);
}

void TransferRows::Show(const TransferProgress& progress) {
    // A size of zero or an unknown size becomes -1.
    const qint64 total = progress.fileSize > 0 ? progress.fileSize : -1;
    if (total != m_total) {
        m_total = total;
        m_meter = TransferMeter(total);
    }
    const TransferMeter::Lines lines = m_meter.Update(progress.fileBytesDone, m_clock.elapsed());
    m_done->setText(lines.done);
    // An empty line keeps the previous text, so "N/A" stays until the meter gives a value.
    if (!lines.remaining.isEmpty())
        m_remaining->setText(lines.remaining);
    if (!lines.rate.isEmpty())
        m_rate->setText(lines.rate);
    m_bar->setValue(std::clamp(lines.percent, 0, 100));
}

} // namespace kestrane
