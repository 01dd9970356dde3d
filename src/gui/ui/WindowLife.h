#pragma once

#include "remote/RemoteJob.h"

#include <QDialog>
#include <functional>
#include <utility>

// The life every window with network work shares: it opens with open() over its owner, never
// under a nested event loop, deletes itself once closed, and tells its end by a callback; the
// jobs it starts are deleted once finished, and the end of a job cancelled because its window
// closed is nobody's business.
namespace kestrane {

// Opens `window` (parented to its owner) modal to its owner and returns it. `done` runs once it
// has closed, with its result, while `context` lives.
template <typename Window>
Window* OpenWindow(Window* window, QObject* context,
                   std::function<void(Window& window, int result)> done = {}) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (done)
        QObject::connect(window, &QDialog::finished, context,
                         [window, done = std::move(done)](int result) { done(*window, result); });
    window->open();
    return window;
}

// Runs `ended` with the job and its result once it finishes, on `receiver`'s thread while it
// lives; the job is deleted afterwards. A job that was cancelled (its window closing) ends
// silently: what it did on the server it has already recorded.
template <typename Job, typename Ended> void WhenJobEnds(Job* job, QObject* receiver, Ended ended) {
    QObject::connect(job, &RemoteJob::finished, receiver,
                     [job, ended = std::move(ended)](const RemoteResult& result) mutable {
                         job->deleteLater();
                         if (job->IsCancelled())
                             return;
                         ended(*job, result);
                     });
}

} // namespace kestrane
