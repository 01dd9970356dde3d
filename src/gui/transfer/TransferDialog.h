#pragma once

#include "remote/RemoteJob.h"

#include <QDialog>
#include <QPointer>

namespace kestrane {

class TransferRows;

// What the transfer windows share: a transfer that the close box, Esc or a cancel button stops
// (the window closes once it has), and that closing the window cancels and waits for. The job
// owns its inputs, so the worker never touches the window.
class TransferDialog : public QDialog {
    Q_OBJECT
public:
    bool IsTransferring() const { return m_job != nullptr; }

protected:
    explicit TransferDialog(QWidget* parent = nullptr) : QDialog(parent) {}
    ~TransferDialog() override;

    // Follows a transfer that belongs to this window: its progress in `rows` (a receive shows
    // "N/A" until the time is known), its end in `Ended` unless it was stopped.
    void Track(RemoteTask* job, TransferRows& rows, bool receive);
    virtual void Ended(const RemoteResult& result) = 0;
    // The transfer was stopped before it completed; the window closes next.
    virtual void Stopped() {}
    // What was said with the server during the transfer that ended, for a failure's detail.
    const QString& Exchange() const { return m_exchange; }
    void reject() override;

private:
    QPointer<RemoteTask> m_job;
    QString m_exchange;
};

} // namespace kestrane
