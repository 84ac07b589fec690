#include "utilities/interrupt.h"

#include <algorithm>

namespace vf::interrupt {

namespace detail {

std::atomic<bool> g_stop{false};
constinit thread_local ThreadState t_state VF_FAST_TLS{};

void throw_interrupted() { throw Interrupted(); }

// The count is read only to make the runtime allocate the state it lives in.
void take_thread_state() noexcept { t_state.ready = std::uncaught_exceptions() >= 0; }

}  // namespace detail

namespace {

std::atomic<Hook> g_hook{nullptr};

// Set by stop_at_poll: the next tick on this thread stops.
thread_local bool t_stop_due VF_FAST_TLS = false;

// Clock reads aim at one per kClockAim: the stride of polls between them
// doubles while reads come faster, and shrinks towards the rate seen (by up
// to 16 times a read) while they come slower. A stride learnt from dense
// polls (a conversion polling every few items) then costs a sparse stretch
// after it (a write polling every thousand records) one or two late reads,
// not one per halving; its bound keeps such a read within milliseconds of
// most loops. The gap of a call's first read spans the time between calls,
// which only shrinks the stride by a bounded step.
constexpr std::int64_t kClockAim = 250'000;  // nanoseconds
constexpr std::uint32_t kLongestStride = 1u << 14;

std::int64_t now_ns() noexcept {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Reads the clock and asks the hook when it is due; true once a stop is requested.
bool check(detail::ThreadState& t) noexcept {
    if (detail::g_stop.load(std::memory_order_relaxed)) return true;
    const std::int64_t now = now_ns();
    t.last_clock = now;
    if (t.last_hook != 0 && now - t.last_hook < std::chrono::nanoseconds(kPollInterval).count()) return false;
    t.last_hook = now;
    const Hook hook = g_hook.load(std::memory_order_acquire);
    if (!hook || !hook()) return false;
    t.stop_depth = t.depth;
    detail::g_stop.store(true, std::memory_order_relaxed);
    return true;
}

}  // namespace

void set_hook(Hook hook) noexcept { g_hook.store(hook, std::memory_order_release); }

namespace detail {

void tick() {
    ThreadState& t = t_state;
    if (t_stop_due) [[unlikely]] {
        t_stop_due = false;
        t.countdown = t.stride;
        t.stop_depth = t.depth;
        g_stop.store(true, std::memory_order_relaxed);
        throw_interrupted();
    }
    const std::int64_t before = t.last_clock;
    const bool stop = check(t);
    const std::int64_t gap = t.last_clock - before;
    if (before != 0) {
        if (gap < kClockAim / 2 && t.stride < kLongestStride) t.stride *= 2;
        else if (gap > kClockAim * 2 && t.stride > 1)
            t.stride = static_cast<std::uint32_t>(
                std::max<std::int64_t>({1, t.stride / 16, std::int64_t{t.stride} * kClockAim / gap}));
    }
    t.countdown = t.stride;
    if (stop) throw_interrupted();
}

// The work that saw the stop has unwound (the pool joins before it rethrows),
// so the next call starts afresh.
void end_stop() noexcept {
    t_state.stop_depth = 0;
    g_stop.store(false, std::memory_order_relaxed);
}

}  // namespace detail

void stop_at_poll(std::uint32_t k) noexcept {
    detail::ThreadState& t = detail::t_state;
    t_stop_due = k > 0;
    t.countdown = k > 0 ? k : t.stride;
}

bool check_while_waiting() noexcept {
    if (!watched()) return stop_requested();
    return check(detail::t_state);
}

}  // namespace vf::interrupt
