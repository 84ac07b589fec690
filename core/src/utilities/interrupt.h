// Stopping long work on request (a user's Ctrl-C), without the core knowing
// who asks.
//
// Long loops call poll() between steps of a few microseconds or more. The
// host marks the thread that makes a call with a Watch holding its hook; that
// thread's polls call the hook now and then (at most every kPollInterval, the
// clock being read only every so many polls), and when the hook answers true
// a stop is requested: every poll, on that thread and on the pool's workers,
// then throws Interrupted until the Watch ends. Work that throws it unwinds
// as from any other exception, so polls go only where unwinding leaves
// whole records. Threads without a Watch never call a hook.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>

// Initial-exec: one load at a fixed offset, also inside a shared module.
#if defined(__GNUC__)
#define VF_FAST_TLS __attribute__((tls_model("initial-exec")))
#else
#define VF_FAST_TLS
#endif

namespace vf::interrupt {

// Thrown by poll() once a stop is requested.
class Interrupted : public std::exception {
public:
    const char* what() const noexcept override { return "interrupted"; }
};

// Asks the host whether to stop; called only on the watched thread, perhaps
// while that thread holds store locks: it must not throw, nor run code that
// could take those locks.
using Hook = bool (*)() noexcept;

inline constexpr std::chrono::milliseconds kPollInterval{2};

class Watch;

namespace detail {
extern std::atomic<bool> g_stop;
extern thread_local Watch* t_watch VF_FAST_TLS;
[[noreturn]] void throw_interrupted();
}  // namespace detail

// The calling thread of one call, with its hook, for the Watch's lifetime.
// Watches nest (a hook may run a call of its own); the innermost one counts.
class Watch {
public:
    static constexpr std::uint32_t kFirstStride = 32;

    // Inline: every call of the Python layer makes one.
    explicit Watch(Hook hook) noexcept : hook_(hook), outer_(detail::t_watch) { detail::t_watch = this; }
    ~Watch() {
        detail::t_watch = outer_;
        if (stopped_) end_stop();
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // Counts one poll; throws Interrupted when the hook asks to stop.
    void step() {
        if (--countdown_ == 0) tick();
    }

    // Calls the hook when it is due; true once a stop is requested. Never
    // throws: for a watched thread that waits on others.
    bool check() noexcept;

private:
    void tick();  // when the countdown runs out: reads the clock, maybe asks the hook
    static void end_stop() noexcept;

    Hook hook_;
    Watch* outer_;
    // Polls between clock reads, adapted to the poll rate. A short call that
    // polls a few times reads no clock.
    std::uint32_t countdown_ = kFirstStride;
    std::uint32_t stride_ = kFirstStride;
    std::int64_t last_clock_ = 0;
    std::int64_t last_hook_ = 0;
    bool stopped_ = false;  // this watch requested the stop
};

// Throws Interrupted when a stop is requested; on a watched thread, asks the
// hook when it is due. A load and a compare on other threads.
inline void poll() {
    if (detail::g_stop.load(std::memory_order_relaxed)) [[unlikely]]
        detail::throw_interrupted();
    if (Watch* w = detail::t_watch) [[unlikely]]
        w->step();
}

// poll() every 2^k-th step of a loop whose steps are too cheap to poll each.
template <unsigned K = 10>
inline void poll_every(std::size_t step) {
    if ((step & ((std::size_t{1} << K) - 1)) == 0) poll();
}

// A stop is requested (polls throw).
inline bool stop_requested() noexcept { return detail::g_stop.load(std::memory_order_relaxed); }

// The current thread has a Watch.
inline bool watched() noexcept { return detail::t_watch != nullptr; }

// For a thread that waits on others: the current Watch's check() (without
// one, whether a stop is requested). Never throws.
inline bool check_while_waiting() noexcept {
    return detail::t_watch ? detail::t_watch->check() : stop_requested();
}

}  // namespace vf::interrupt
