#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kestrane {

// The cancel of one piece of work: once cancelled it stays so, whatever runs after. Copies
// share the same state, so the window that asked for the work and the worker doing it hold the
// same token. Whoever waits on the network registers a waker, called at the cancel, so that
// the wait ends at once instead of at its next timeout; several sessions working for one job
// each register theirs.
class CancelToken {
public:
    CancelToken() : m_state(std::make_shared<State>()) {}

    // From any thread.
    void Cancel() const {
        m_state->cancelled = true;
        std::lock_guard<std::mutex> locker(m_state->lock);
        for (const auto& [owner, waker] : m_state->wakers)
            waker();
    }
    bool IsCancelled() const { return m_state->cancelled; }

    // Sets (or, with an empty function, removes) the waker of `owner`. Wakers are called under
    // the token's lock: they must not take the token again.
    void SetWaker(const void* owner, std::function<void()> waker) const {
        std::lock_guard<std::mutex> locker(m_state->lock);
        auto& wakers = m_state->wakers;
        std::erase_if(wakers, [owner](const auto& entry) { return entry.first == owner; });
        if (waker)
            wakers.emplace_back(owner, std::move(waker));
    }

    bool operator==(const CancelToken& other) const { return m_state == other.m_state; }

private:
    struct State {
        std::atomic<bool> cancelled{false};
        std::mutex lock;
        std::vector<std::pair<const void*, std::function<void()>>> wakers;
    };
    std::shared_ptr<State> m_state;
};

} // namespace kestrane
