// Stopping long work on request (a user's Ctrl-C), without the core knowing
// who asks.
//
// The host installs a hook (set_hook) and marks the thread that makes a call
// with a Watch. Long loops call poll() between steps of a few microseconds or
// more. A ticker thread, running while calls are watched, moves a shared
// word on every kPollInterval; a watched thread's first poll after each move
// asks the hook, and when the hook answers true a stop is requested: every
// poll, on that thread and on the pool's workers, then throws Interrupted
// until the Watch that asked ends. Work that throws it unwinds as from any
// other exception, so polls go only where unwinding leaves whole records.
// Threads without a Watch never call the hook.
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

// Asks the host whether to stop; called only on a watched thread, perhaps
// while that thread holds store locks: it must not throw, nor run code that
// could take those locks.
using Hook = bool (*)() noexcept;

// Installs the host's hook (none at first: watched threads then never stop).
void set_hook(Hook hook) noexcept;

inline constexpr std::chrono::milliseconds kPollInterval{2};

namespace detail {

// The word every poll reads: bit 0 a stop is requested, bit 1 the ticker is
// asleep (or has not started), the bits above count its ticks. kLook is
// never in it: a thread that must look at every poll keeps it as `seen`.
inline constexpr std::uint32_t kStop = 1;
inline constexpr std::uint32_t kAsleep = 2;
inline constexpr std::uint32_t kLook = 4;
inline constexpr std::uint32_t kTick = 8;

// A thread's polling state; it lasts from call to call, so that a Watch costs
// one count up and down.
struct ThreadState {
    std::uint32_t seen = 0;        // the word as this thread last looked at it (never with kStop)
    std::uint32_t depth = 0;       // Watches open on this thread
    std::uint32_t stop_depth = 0;  // the depth of the Watch that requested the stop, 0 for none
    std::uint32_t asked_at = 0;    // the ticks when the hook was last asked
    std::uint32_t countdown = 0;   // polls until the next look at the clock or a test's stop
    bool counting = false;         // polls are counted: no ticker runs, or a test stops at one
    bool stop_due = false;         // the countdown's end stops (stop_at_poll)
    bool ready = false;            // prepare_thread() has run
    std::int64_t last_hook = 0;    // when the hook was last asked, while no ticker runs
};

extern std::atomic<std::uint32_t> g_word;
// constinit: read directly, with no call to a thread-local initialiser.
extern constinit thread_local ThreadState t_state VF_FAST_TLS;
[[noreturn]] void throw_interrupted();
void take_thread_state() noexcept;
void look();                  // the word moved, or this thread counts its polls
void wake_ticker() noexcept;  // a Watch found the ticker asleep
void end_stop() noexcept;

}  // namespace detail

// Takes now, once per thread, what unwinding will need on the calling thread.
// glibc allocates the C++ runtime's exception state of a thread (thread-local
// storage of a library loaded after the thread started) when the thread first
// throws, and ends the process when that allocation fails: a thread that runs
// out of memory, or is stopped, before it ever threw would die. So a call's
// thread and the pool's threads take it before their work. A load and a
// compare once done.
inline void prepare_thread() noexcept {
    if (!detail::t_state.ready) [[unlikely]]
        detail::take_thread_state();
}

// The calling thread of one call, for the Watch's lifetime. Watches nest (a
// hook may run a call of its own); a stop lasts until the Watch that asked
// for it ends.
class Watch {
public:
    Watch() noexcept {
        ++detail::t_state.depth;
        if (detail::g_word.load(std::memory_order_relaxed) & detail::kAsleep) [[unlikely]]
            detail::wake_ticker();
        prepare_thread();
    }
    ~Watch() {
        if (detail::t_state.stop_depth == detail::t_state.depth--) detail::end_stop();
    }
    // This Watch asked for the stop (its work may have ended before a poll
    // threw: the host then still has a request to answer).
    bool stopped() const noexcept { return detail::t_state.stop_depth == detail::t_state.depth; }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
};

// Throws Interrupted when a stop is requested; on a watched thread, asks the
// hook when it is due. A load and a compare until the word moves.
inline void poll() {
    if (detail::g_word.load(std::memory_order_relaxed) != detail::t_state.seen) [[unlikely]]
        detail::look();
}

// poll() every 2^k-th step of a loop whose steps are too cheap to poll each.
template <unsigned K = 10>
inline void poll_every(std::size_t step) {
    if ((step & ((std::size_t{1} << K) - 1)) == 0) poll();
}

// body(i) for i from 0 to n - 1, with a poll between blocks of 2^K steps:
// the steps of a block run as a plain loop, and a loop of one block (a small
// face's set-up, say) does not poll at all; whoever runs it polls around it.
template <unsigned K = 10, class Body>
inline void for_polling(std::size_t n, Body&& body) {
    constexpr std::size_t kBlock = std::size_t{1} << K;
    for (std::size_t at = 0; at < n;) {
        if (at != 0) poll();
        const std::size_t stop = n - at > kBlock ? at + kBlock : n;
        for (std::size_t i = at; i < stop; ++i) body(i);
        at = stop;
    }
}

// A stop is requested (polls throw).
inline bool stop_requested() noexcept { return (detail::g_word.load(std::memory_order_relaxed) & detail::kStop) != 0; }

// The current thread has a Watch.
inline bool watched() noexcept { return detail::t_state.depth != 0; }

// For a watched thread that waits on others: asks the hook when it is due;
// true once a stop is requested. Never throws.
bool check_while_waiting() noexcept;

// For tests: the calling thread, which must be watched, stops at its k-th
// poll from now as if the hook had answered yes there; 0 cancels.
void stop_at_poll(std::uint32_t k) noexcept;

}  // namespace vf::interrupt
