// A signal ends the program even while a modal window that refuses to close (a connection
// test still running) is open over another.
#include "QuitOnSignal.h"

#include <QCloseEvent>
#include <QDialog>
#include <QTimer>
#include <QtTest>
#include <csignal>

using namespace kestrane;

namespace {

// Stays open when asked to close, as a window with work in progress does.
class BusyDialog : public QDialog {
protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
    void reject() override {}
};

} // namespace

class TestQuitOnSignal : public QObject {
    Q_OBJECT
private slots:
    // Once per process: an application told to exit stays so. (SIGHUP and SIGINT take the same
    // way; the program's end on them during a send is tested with the real program.)
    void signalEndsNestedModalWindows() {
        const int signal = SIGTERM;
        QuitOnSignal quitOnSignal;
        QDialog outer;
        bool innerEnded = false;
        bool outerEnded = false;
        QTimer::singleShot(0, &outer, [&] {
            BusyDialog inner;
            QTimer::singleShot(50, [signal] { ::raise(signal); });
            inner.exec();
            innerEnded = true;
        });
        QTimer failsafe;
        failsafe.setSingleShot(true);
        connect(&failsafe, &QTimer::timeout, &outer, &QDialog::accept);
        failsafe.start(5000);
        outer.exec();
        outerEnded = failsafe.isActive(); // ended by the signal, not by the fail-safe
        QVERIFY(innerEnded);
        QVERIFY(outerEnded);
    }
};

QTEST_MAIN(TestQuitOnSignal)
#include "tst_quitonsignal.moc"
