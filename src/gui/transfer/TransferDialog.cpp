#include "transfer/TransferDialog.h"

#include "remote/RemoteJob.h"
#include "transfer/TransferRows.h"

namespace kestrane {

TransferDialog::~TransferDialog() {
    delete m_job; // cancels the transfer and waits for it
}

void TransferDialog::Track(RemoteTask* job, TransferRows& rows, bool receive) {
    m_job = job;
    rows.Follow(job, receive);
    connect(job, &RemoteJob::finished, this, [this, job](const RemoteResult& result) {
        m_job = nullptr;
        m_exchange = job->TranscriptText();
        job->deleteLater();
        // A stop that came as the transfer completed changes nothing: it completed.
        if (job->IsCancelled() && !result.Ok()) {
            Stopped();
            QDialog::reject();
        } else {
            Ended(result);
        }
    });
}

void TransferDialog::reject() {
    if (m_job) {
        m_job->Cancel(); // the window closes once the transfer has stopped
        return;
    }
    QDialog::reject();
}

} // namespace kestrane
