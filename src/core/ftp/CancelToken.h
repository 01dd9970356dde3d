#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace kestrane {

// The cancel of one piece of work: once cancelled it stays so, whatever runs after. Copies
// share the same state, so the window that asked for the work and the worker doing it hold the
// same token. Whoever waits on the network registers a waker, called at the cancel, so that
// the wait ends at once instead of at its next timeout.
class CancelToken {
public:
    CancelToken() : m_state(std::make_shared<State>()) {}

    // From any thread.
    void Cancel() const {
        m_state->cancelled = true;
        std::lock_guard<std::mutex> locker(m_state->lock);
        if (m_state->waker)
            m_state->waker();
    }
    bool IsCancelled() const { return m_state->cancelled; }

    // The waker is called under the token's lock: it must not take the token again.
    void SetWaker(std::function<void()> waker) const {
        std::lock_guard<std::mutex> locker(m_state->lock);
        m_state->waker = std::move(waker);
    }

    bool operator==(const CancelToken& other) const { return m_state == other.m_state; }

private:
    struct State {
        std::atomic<bool> cancelled{false};
        std::mutex lock;
        std::function<void()> waker;
    };
    std::shared_ptr<State> m_state;
};

} // namespace kestrane
