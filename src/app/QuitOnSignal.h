#pragma once

#include <QObject>

class QSocketNotifier;

namespace kestrane {

// SIGTERM, SIGINT and SIGHUP (a session ending, a "kill") end the program the way leaving it
// does: through its event loop, so that the work in progress is cancelled and waited for and
// the files the program keeps are left whole. The handler only writes a byte to a pipe; the
// event loop reads it and asks the application to quit.
class QuitOnSignal : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignal(QObject* parent = nullptr);
    ~QuitOnSignal() override;

private:
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace kestrane
