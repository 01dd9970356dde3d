#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

// Answers the next modal window of type Window once it shows: `act` gets the window and is
// expected to close it (accept, reject or click a button). The check polls from the event loop,
// so that it also sees windows opened from inside other event loops.
template <typename Window> void WhenModal(std::function<void(Window*)> act, int timeoutMs = 5000) {
    auto* poll = new QTimer;
    auto waited = std::make_shared<int>(0);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act, waited, timeoutMs] {
        if (auto* window = qobject_cast<Window*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(window);
        } else if ((*waited += 10) > timeoutMs) {
            qWarning("the expected modal window did not show");
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start();
}
