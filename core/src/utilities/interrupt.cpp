#include "utilities/interrupt.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>

namespace vf::interrupt {

namespace detail {

std::atomic<std::uint32_t> g_word{kAsleep};
constinit thread_local ThreadState t_state VF_FAST_TLS{};

void throw_interrupted() { throw Interrupted(); }

// The count is read only to make the runtime allocate the state it lives in.
void take_thread_state() noexcept { t_state.ready = std::uncaught_exceptions() >= 0; }

}  // namespace detail

namespace {

using detail::g_word;
using detail::kAsleep;
using detail::kLook;
using detail::kStop;
using detail::kTick;
using detail::ThreadState;

std::atomic<Hook> g_hook{nullptr};

// The ticker. It moves the word on every kPollInterval while watched threads
// look at it, and sleeps once none has for kIdleTicks, leaving kAsleep set:
// the next Watch, or a poll of a watched thread that was in one long step
// meanwhile, wakes it. Waking costs a system call at most once per idle
// spell, never one per call. A thread that finds no ticker (it could not
// start: too little memory) counts its polls and reads the clock every
// kCountedPolls instead, and tries again later.
constexpr std::uint32_t kIdleTicks = 50;
constexpr std::uint32_t kCountedPolls = 64;
constexpr std::int64_t kRetryAfter = 50'000'000;  // nanoseconds
constexpr std::size_t kTickerStack = std::size_t{256} << 10;

std::atomic<bool> g_started{false};   // a ticker thread runs in this process
std::atomic<bool> g_starting{false};  // a thread is starting it
std::atomic<bool> g_looked{false};    // a watched thread looked since the last tick
std::atomic<std::int64_t> g_retry_at{0};

constexpr std::int64_t kIntervalNs = std::chrono::nanoseconds(kPollInterval).count();

std::int64_t now_ns() noexcept {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

// Sleeps a whole interval: a tick never comes early.
void sleep_interval() noexcept {
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_nsec += kIntervalNs;
    if (until.tv_nsec >= 1'000'000'000) {
        until.tv_nsec -= 1'000'000'000;
        ++until.tv_sec;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
    }
}

void* run_ticker(void*) noexcept {
    std::uint32_t idle = 0;
    for (;;) {
        sleep_interval();
        idle = g_looked.exchange(false, std::memory_order_relaxed) ? 0 : idle + 1;
        if (idle < kIdleTicks) {
            g_word.fetch_add(kTick, std::memory_order_relaxed);
            continue;
        }
        idle = 0;
        // Only this thread sets kAsleep, and it is clear while it runs.
        std::uint32_t w = g_word.fetch_add(kTick | kAsleep, std::memory_order_relaxed) + (kTick | kAsleep);
        while (w & kAsleep) {
            g_word.wait(w, std::memory_order_relaxed);
            w = g_word.load(std::memory_order_relaxed);
        }
    }
}

// A child forked from a process with a ticker has none: its first Watch
// starts one.
void forget_ticker_in_child() noexcept {
    if (!g_started.load(std::memory_order_relaxed)) return;
    g_started.store(false, std::memory_order_relaxed);
    g_starting.store(false, std::memory_order_relaxed);
    g_word.fetch_or(kAsleep, std::memory_order_relaxed);
}

// True when a ticker runs (started now or before). Never blocks on another
// thread's start, and tries at most once per kRetryAfter after a failure.
bool start_ticker() noexcept {
    if (g_started.load(std::memory_order_acquire)) return true;
    if (g_starting.exchange(true, std::memory_order_acquire)) return false;
    const std::int64_t now = now_ns();
    bool started = false;
    if (now >= g_retry_at.load(std::memory_order_relaxed)) {
        static const bool registered = pthread_atfork(nullptr, nullptr, forget_ticker_in_child) == 0;
        pthread_attr_t attr;
        if (registered && pthread_attr_init(&attr) == 0) {
            pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
            pthread_attr_setstacksize(&attr, kTickerStack);
            // The ticker takes no signal: they go to the threads that handle them.
            sigset_t all, old;
            sigfillset(&all);
            pthread_sigmask(SIG_SETMASK, &all, &old);
            pthread_t thread;
            started = pthread_create(&thread, &attr, run_ticker, nullptr) == 0;
            pthread_sigmask(SIG_SETMASK, &old, nullptr);
            pthread_attr_destroy(&attr);
        }
        if (!started) g_retry_at.store(now + kRetryAfter, std::memory_order_relaxed);
    }
    if (started) g_started.store(true, std::memory_order_release);
    g_starting.store(false, std::memory_order_release);
    return started;
}

// From now on every poll of this thread looks, counting down to a clock read.
void count_polls(ThreadState& t) noexcept {
    if (!t.counting) {
        t.counting = true;
        t.countdown = kCountedPolls;
    }
    t.seen = kLook;
}

// The hook is due for a watched thread that sees `w`: the ticker moved since
// it last asked, or, with no ticker running, an interval has passed.
bool hook_due(ThreadState& t, std::uint32_t w) noexcept {
    g_looked.store(true, std::memory_order_relaxed);
    if (w & kAsleep) {
        detail::wake_ticker();
        const std::int64_t now = now_ns();
        if (now - t.last_hook < kIntervalNs) return false;
        t.last_hook = now;
        return true;
    }
    if (w / kTick == t.asked_at) return false;
    t.asked_at = w / kTick;
    return true;
}

void request_stop(ThreadState& t) noexcept {
    t.stop_depth = t.depth;
    g_word.fetch_or(kStop, std::memory_order_relaxed);
}

// Asks the hook; true once a stop is requested.
bool ask(ThreadState& t) noexcept {
    const Hook hook = g_hook.load(std::memory_order_acquire);
    if (!hook || !hook()) return false;
    request_stop(t);
    return true;
}

}  // namespace

void set_hook(Hook hook) noexcept { g_hook.store(hook, std::memory_order_release); }

namespace detail {

void wake_ticker() noexcept {
    if (!start_ticker()) return count_polls(t_state);
    if (g_word.fetch_and(~kAsleep, std::memory_order_relaxed) & kAsleep) g_word.notify_one();
}

void look() {
    ThreadState& t = t_state;
    const std::uint32_t w = g_word.load(std::memory_order_relaxed);
    if (w & kStop) throw_interrupted();
    if (t.counting) {
        if (--t.countdown != 0) return;
        t.counting = false;
        if (t.stop_due) {
            t.stop_due = false;
            request_stop(t);
            throw_interrupted();
        }
    }
    t.seen = w;
    if (t.depth != 0 && hook_due(t, w) && ask(t)) throw_interrupted();
}

// The work that saw the stop has unwound (the pool joins before it rethrows),
// so the next call starts afresh.
void end_stop() noexcept {
    t_state.stop_depth = 0;
    g_word.fetch_and(~kStop, std::memory_order_relaxed);
}

}  // namespace detail

void stop_at_poll(std::uint32_t k) noexcept {
    ThreadState& t = detail::t_state;
    t.stop_due = k > 0;
    t.counting = k > 0;
    t.countdown = k;
    t.seen = kLook;
}

bool check_while_waiting() noexcept {
    if (!watched()) return stop_requested();
    ThreadState& t = detail::t_state;
    const std::uint32_t w = g_word.load(std::memory_order_relaxed);
    if (w & kStop) return true;
    return hook_due(t, w) && ask(t);
}

}  // namespace vf::interrupt
