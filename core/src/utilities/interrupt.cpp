#include "utilities/interrupt.h"

namespace vf::interrupt {

namespace detail {

std::atomic<bool> g_stop{false};
thread_local Watch* t_watch VF_FAST_TLS = nullptr;

void throw_interrupted() { throw Interrupted(); }

}  // namespace detail

namespace {

// Clock reads aim at one per kClockAim: the stride of polls between them
// doubles while reads come faster and halves while they come slower.
constexpr std::int64_t kClockAim = 250'000;  // nanoseconds
constexpr std::uint32_t kLongestStride = 1u << 20;

std::int64_t now_ns() noexcept {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// The work that saw the stop has unwound (the pool joins before it rethrows),
// so the next call starts afresh.
void Watch::end_stop() noexcept { detail::g_stop.store(false, std::memory_order_relaxed); }

bool Watch::check() noexcept {
    if (detail::g_stop.load(std::memory_order_relaxed)) return true;
    const std::int64_t now = now_ns();
    last_clock_ = now;
    if (last_hook_ != 0 && now - last_hook_ < std::chrono::nanoseconds(kPollInterval).count()) return false;
    last_hook_ = now;
    if (!hook_ || !hook_()) return false;
    stopped_ = true;
    detail::g_stop.store(true, std::memory_order_relaxed);
    return true;
}

void Watch::tick() {
    const std::int64_t before = last_clock_;
    const bool stop = check();
    const std::int64_t gap = last_clock_ - before;
    if (before != 0) {
        if (gap < kClockAim / 2 && stride_ < kLongestStride) stride_ *= 2;
        else if (gap > kClockAim * 2 && stride_ > 1) stride_ /= 2;
    }
    countdown_ = stride_;
    if (stop) detail::throw_interrupted();
}

}  // namespace vf::interrupt
