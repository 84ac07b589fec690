#include "utilities/interrupt.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <thread>
#include <vector>

#include "utilities/parallel.h"

// Sanitizer runtimes, as GCC and Clang name them.
#if defined(__SANITIZE_THREAD__)
#define VF_TSAN 1
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VF_ASAN 1
#endif
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VF_TSAN 1
#endif
#if __has_feature(address_sanitizer)
#define VF_ASAN 1
#endif
#endif

namespace vf {
namespace {

using Clock = std::chrono::steady_clock;

// Hooks are plain functions: their state lives here.
std::atomic<int> g_calls{0};
std::atomic<int> g_stop_after{-1};  // answer true from this call on (-1: never)

bool counting_hook() noexcept {
    const int n = ++g_calls;
    const int limit = g_stop_after.load();
    return limit >= 0 && n >= limit;
}

struct HookState : ::testing::Test {
    void SetUp() override {
        g_calls = 0;
        g_stop_after = -1;
        interrupt::set_hook(&counting_hook);
    }
    void TearDown() override { interrupt::set_hook(nullptr); }
};

// Spins for `d`, polling as long loops do.
void busy(std::chrono::microseconds d) {
    const auto end = Clock::now() + d;
    while (Clock::now() < end) interrupt::poll();
}

// Spins, polling, until the hook has been asked `calls` times in all (or a
// deadline far beyond what a loaded machine needs has passed); the time it took.
Clock::duration busy_until_asked(int calls) {
    const auto start = Clock::now();
    while (g_calls.load() < calls && Clock::now() - start < std::chrono::seconds(30)) interrupt::poll();
    return Clock::now() - start;
}

// Runs `check` in a forked child; its answer (or a child that crashed or
// hung, which fails).
bool in_child(bool (*check)()) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) _exit(check() ? 0 : 1);
    int status = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    pid_t done = 0;
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A watched call polls until the hook has been asked 5 more times.
bool watched_call_asks() {
    interrupt::Watch watch;
    const int before = g_calls.load();
    busy_until_asked(before + 5);
    return g_calls.load() >= before + 5;
}

using InterruptTest = HookState;

TEST_F(InterruptTest, PollsWithoutWatchNeverAskOrThrow) {
    busy(std::chrono::milliseconds(5));
    EXPECT_EQ(g_calls.load(), 0);
    EXPECT_FALSE(interrupt::watched());
}

TEST_F(InterruptTest, HookIsAskedEveryFewMillisecondsAndNoMoreOften) {
    {
        interrupt::Watch watch;
        EXPECT_TRUE(interrupt::watched());
        const auto took = busy_until_asked(5);
        EXPECT_GE(g_calls.load(), 5);
        // At most one question per interval, and the first at once, however
        // fast the polls come (a loaded machine only makes it fewer).
        EXPECT_LE(g_calls.load() - 1, took / interrupt::kPollInterval);
    }
    EXPECT_FALSE(interrupt::watched());
}

// Polls that come sparsely after dense ones (a cheap conversion, then a loop
// of long steps) each find the hook due: its time does not depend on the
// rate of polls before.
TEST_F(InterruptTest, SparsePollsAfterDenseOnesEachAsk) {
    interrupt::Watch watch;
    busy(std::chrono::milliseconds(50));
    const int before = g_calls.load();
    for (int i = 0; i < 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        interrupt::poll();
    }
    // 10 of 10 but on a machine so loaded that its ticks come late.
    EXPECT_GE(g_calls.load() - before, 5);
}

// After an idle spell (no call watched) the next call asks again.
TEST_F(InterruptTest, ACallAfterAnIdleSpellAsks) {
    EXPECT_TRUE(watched_call_asks());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(watched_call_asks());
    // And so does one that spent the idle spell in one long step.
    interrupt::Watch watch;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int before = g_calls.load();
    interrupt::poll();
    EXPECT_EQ(g_calls.load(), before + 1);
}

// A child forked from a process whose calls were watched still asks.
TEST_F(InterruptTest, AForkedChildAsks) {
#if defined(VF_TSAN)
    GTEST_SKIP() << "ThreadSanitizer ends a child that starts a thread after a fork";
#endif
    ASSERT_TRUE(watched_call_asks());
    EXPECT_TRUE(in_child(watched_call_asks));
    EXPECT_TRUE(watched_call_asks());
}

// With no room for another thread, a watched call still asks (reading the
// clock as it polls).
TEST_F(InterruptTest, WithoutRoomForAThreadCallsStillAsk) {
#if defined(VF_TSAN) || defined(VF_ASAN)
    GTEST_SKIP() << "a sanitizer's runtime needs address space of its own";
#endif
    ASSERT_TRUE(watched_call_asks());
    EXPECT_TRUE(in_child([] {
        // The child has no ticker yet: leave it no room to start one.
        long pages = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        if (pages == 0) return false;
        const rlim_t size = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
        rlimit cap{size + (64 << 10), size + (64 << 10)};
        if (setrlimit(RLIMIT_AS, &cap) != 0) return false;
        // A thread cannot start now; the calls ask anyway, and again after
        // a retry has failed.
        if (!watched_call_asks()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        return watched_call_asks();
    }));
}

TEST_F(InterruptTest, StopThrowsOnTheCallingThreadAndEndsWithTheWatch) {
    g_stop_after = 3;
    {
        interrupt::Watch watch;
        EXPECT_THROW(busy(std::chrono::seconds(10)), interrupt::Interrupted);
        EXPECT_TRUE(interrupt::stop_requested());
        EXPECT_THROW(interrupt::poll(), interrupt::Interrupted);
    }
    EXPECT_FALSE(interrupt::stop_requested());
    interrupt::poll();  // the next call starts afresh
}

// A call made inside another (by a hook, say) that is stopped ends its stop
// with it: the outer call goes on.
TEST_F(InterruptTest, AStopEndsWithTheWatchThatAskedForIt) {
    interrupt::Watch outer;
    {
        interrupt::Watch inner;
        g_stop_after = g_calls + 1;
        EXPECT_THROW(busy(std::chrono::seconds(10)), interrupt::Interrupted);
    }
    g_stop_after = -1;
    EXPECT_FALSE(interrupt::stop_requested());
    EXPECT_TRUE(interrupt::watched());
    const int before = g_calls.load();
    busy_until_asked(before + 1);
    EXPECT_GT(g_calls.load(), before);  // the outer watch still asks
}

// The pool's workers stop between items once the watched caller is told to
// stop, and the caller sees Interrupted after every piece has finished.
TEST_F(InterruptTest, PoolStopsItsWorkersAndRethrowsOnTheCaller) {
    if (parallel::worker_count() < 2) GTEST_SKIP() << "needs workers";
    constexpr std::size_t kItems = 4000;  // 2 ms each: 8 s on one thread
    std::atomic<std::size_t> done{0};
    g_stop_after = 10;  // about 20 ms in
    const auto start = Clock::now();
    {
        interrupt::Watch watch;
        EXPECT_THROW(parallel::for_each_in_pieces(kItems, 1,
                                                  [&](std::size_t) {
                                                      busy(std::chrono::milliseconds(2));
                                                      ++done;
                                                  }),
                     interrupt::Interrupted);
    }
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(6));  // 8 s of work had it not stopped
    EXPECT_LT(done.load(), kItems / 2);
    EXPECT_FALSE(interrupt::stop_requested());
    // The pool works again.
    std::vector<int> seen(100, 0);
    parallel::for_each_in_pieces(seen.size(), 1, [&](std::size_t i) { seen[i] = 1; });
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 100);
}

// The watched caller keeps asking while the pool's threads run one long item
// each: it is not stuck in a wait that polls nothing.
TEST_F(InterruptTest, CallerAsksWhileItWaits) {
#ifdef VF_PLAIN_THREAD_POOL
    GTEST_SKIP() << "the plain threads of a ThreadSanitizer build compute on the caller";
#endif
    if (parallel::worker_count() < 2) GTEST_SKIP() << "needs workers";
    std::atomic<int> asked_during{0};
    {
        interrupt::Watch watch;
        parallel::both(
            [&] {
                // Items that do not poll: only the waiting caller can ask
                // (waited for up to a deadline that no loaded machine needs).
                const int before = g_calls.load();
                const auto start = Clock::now();
                while (g_calls.load() - before < 5 && Clock::now() - start < std::chrono::seconds(30))
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                asked_during = g_calls.load() - before;
            },
            [] { std::this_thread::sleep_for(std::chrono::milliseconds(60)); });
    }
    EXPECT_GE(asked_during.load(), 5);
}

TEST_F(InterruptTest, ResultsAreThoseOfAnUnwatchedRun) {
    auto sum = [] {
        return parallel::reduce_in_pieces(
            100000, 64,
            [](std::size_t b, std::size_t e) {
                double s = 0.0;
                for (std::size_t i = b; i < e; ++i) s += 1.0 / static_cast<double>(i + 1);
                return s;
            },
            [](double l, double r) { return l + r; });
    };
    const double plain = sum();
    interrupt::Watch watch;
    EXPECT_EQ(sum(), plain);
}

}  // namespace
}  // namespace vf
