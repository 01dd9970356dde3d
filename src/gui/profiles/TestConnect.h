#pragma once

#include "remote/InternetSession.h"
#include "remote/RemoteJob.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kestrane {

// Tries the values being edited, saved or not: opens a session of its own, connects and logs
// in, writes each step, and shows whether it worked. Runs once, when first shown. The close
// box and Esc stop an attempt that takes too long.
class TestConnect : public QDialog {
    Q_OBJECT
public:
    explicit TestConnect(const RemoteSettings& settings, QWidget* parent = nullptr);
    ~TestConnect() override;

    // The settings the editor's fields give: the server as typed, the port read leniently.
    static RemoteSettings SettingsFromEditor(const QString& server, const QString& login,
                                             const QString& password, const QString& port,
                                             bool passive,
                                             RemoteProtocol protocol = RemoteProtocol::Ftp);

    bool Running() const { return m_running; }
    bool Succeeded() const { return m_succeeded; }
    QString Text() const;
    // What was said with the server during the attempt, the password masked.
    QString Exchange() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void RunTest();
    void ShowExchange(const QString& transcript);
    void ShowOutcome(bool succeeded);
    void StopAndClose();
    void Append(const QString& text);

    RemoteSettings m_settings;
    bool m_started = false;
    bool m_running = false;
    bool m_succeeded = false;
    bool m_closeWhenDone = false;
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_close = nullptr;
    QPlainTextEdit* m_exchange = nullptr;
    QPushButton* m_copy = nullptr;
    QLabel* m_picture = nullptr;
    InternetSession* m_session = nullptr;
    std::unique_ptr<RemoteTask> m_job; // declared last: destroyed first, while the session lives
};

} // namespace kestrane
