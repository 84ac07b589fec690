// A reader-writer lock whose uncontended shared acquire is one atomic add.
// Waiting uses the futex-backed std::atomic wait. A writer that waits blocks
// new readers, so writers are not starved. Not re-entrant.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>

namespace vf {

class RwLock {
public:
    void lock_shared() noexcept {
        std::uint32_t s = state_.fetch_add(1, std::memory_order_acquire);
        if ((s & kWriterMask) == 0) [[likely]]
            return;
        undo_reader();
        for (;;) {
            s = state_.load(std::memory_order_relaxed);
            if ((s & kWriterMask) == 0) {
                if (state_.compare_exchange_weak(s, s + 1, std::memory_order_acquire, std::memory_order_relaxed)) return;
                continue;
            }
            state_.wait(s, std::memory_order_relaxed);
        }
    }

    void unlock_shared() noexcept {
        std::uint32_t s = state_.fetch_sub(1, std::memory_order_release);
        if (s & kPending) [[unlikely]]
            state_.notify_all();
    }

    void lock() noexcept {
        std::uint32_t s = 0;
        if (state_.compare_exchange_strong(s, kWriter, std::memory_order_acquire, std::memory_order_relaxed)) [[likely]]
            return;
        for (;;) {
            s = state_.load(std::memory_order_relaxed);
            if ((s & ~kPending) == 0) {
                if (state_.compare_exchange_weak(s, kWriter, std::memory_order_acquire, std::memory_order_relaxed))
                    return;
                continue;
            }
            if ((s & kPending) == 0) {
                state_.compare_exchange_weak(s, s | kPending, std::memory_order_relaxed, std::memory_order_relaxed);
                continue;
            }
            state_.wait(s, std::memory_order_relaxed);
        }
    }

    void unlock() noexcept {
        state_.fetch_and(~kWriter, std::memory_order_release);
        // Waiting readers leave no mark in the state; the notify itself is
        // cheap when nobody waits (the library keeps a waiter count).
        state_.notify_all();
    }

    bool try_lock() noexcept {
        std::uint32_t s = 0;
        return state_.compare_exchange_strong(s, kWriter, std::memory_order_acquire, std::memory_order_relaxed);
    }

private:
    static constexpr std::uint32_t kWriter = 1u << 31;
    static constexpr std::uint32_t kPending = 1u << 30;
    static constexpr std::uint32_t kWriterMask = kWriter | kPending;

    void undo_reader() noexcept {
        // The optimistic count may be what a draining writer waits on.
        state_.fetch_sub(1, std::memory_order_relaxed);
        state_.notify_all();
    }

    std::atomic<std::uint32_t> state_{0};
};

using ReadGuard = std::shared_lock<RwLock>;
using WriteGuard = std::unique_lock<RwLock>;

}  // namespace vf
