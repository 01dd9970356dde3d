#pragma once

#include "transfer/TransferDialog.h"
#include "transfer/TransferRows.h"

#include <functional>
#include <memory>

namespace Ui {
class UpLoadFrm;
}

namespace kestrane {

class InternetSession;

// The transfer window: sends a local file to the server, or receives a remote file into its
// working copy, through the internet session's connection (checked, and logged in again when it
// dropped). The transfer starts when the window first shows. On success the window closes and
// `Result` is the local path; on failure it tells why and stays open until closed; its close box
// or Esc stops a transfer within a second (`Result` then stays empty).
class UpLoadFrm : public TransferDialog {
    Q_OBJECT
public:
    enum class Mode { Send, Receive };

    UpLoadFrm(InternetSession& internet, Mode mode, const QString& remotePath,
              QWidget* parent = nullptr);
    ~UpLoadFrm() override;

    // The local file of a send or a receive; the remote file's working copy unless set.
    void SetLocalPath(const QString& path) { m_localPath = path; }
    QString Result() const { return m_result; }

    // Opens the window modally over `owner` and returns at once; `done` gets the result once
    // the window has closed (not when `owner` went first). The window deletes itself.
    // `record` runs once the transfer succeeded, even when the window is closing (its journal
    // entry).
    static UpLoadFrm* Start(QWidget* owner, InternetSession& internet, Mode mode,
                            const QString& remotePath, const QString& localPath,
                            std::function<void(const QString& result)> done,
                            std::function<void()> record = {});

protected:
    void showEvent(QShowEvent* event) override;
    void Ended(const RemoteResult& result) override;
    void Stopped() override;

private:
    void Begin();

    std::unique_ptr<::Ui::UpLoadFrm> m_ui;
    InternetSession& m_internet;
    Mode m_mode;
    QString m_remotePath;
    QString m_localPath;
    QString m_result;
    std::function<void()> m_record;
    bool m_started = false;
    std::unique_ptr<TransferRows> m_rows;
};

} // namespace kestrane
