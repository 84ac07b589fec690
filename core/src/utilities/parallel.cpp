#include "utilities/parallel.h"

#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>

namespace vf::parallel {
namespace {

std::atomic<bool> g_started{false};
// Set in a child forked after the pool had started: the runtime's threads did
// not survive the fork, so work stays on the calling thread.
std::atomic<bool> g_forked_after_start{false};

void on_fork_child() {
    if (g_started.load()) g_forked_after_start.store(true);
}

struct ForkWatch {
    ForkWatch() { pthread_atfork(nullptr, nullptr, on_fork_child); }
};

void watch_forks() {
    static ForkWatch watch;  // registered once, before the pool first runs
}

}  // namespace

namespace detail {
namespace {
void start_driver() noexcept;
}  // namespace
}  // namespace detail

namespace {

// Starting the pool. A thread start that fails ends the process: the pool's
// threads start one another and cannot report it, and a new thread that
// throws before glibc could give it the C++ runtime's thread-local state
// dies. So every thread of the pool starts at once, on first use, after a
// check that their stacks fit in the address space, and takes that state
// before it works (interrupt::prepare_thread); afterwards the pool makes no
// thread. Without room the work runs on the calling thread, and a later
// call tries again.

// Address space a thread's start takes besides its stack (guard, thread
// control block, thread-local blocks), generously, and the heap glibc gives
// a new thread at its first allocation: 64 MiB of address space, mapped
// twice over for a moment to align it. Without the heaps, a start under a
// tight address-space limit found room for the stacks, the heaps of the
// first threads took it, and a later thread's stack no longer fitted.
constexpr std::size_t kThreadOverhead = (std::size_t{1} << 20) + (std::size_t{128} << 20);
// How long the first use waits for every thread to come.
constexpr auto kGatherWait = std::chrono::seconds(2);
// The next try after a start found no room, not before.
constexpr auto kRetryAfter = std::chrono::milliseconds(50);

std::mutex g_start_mutex;
std::chrono::steady_clock::time_point g_no_room_until{};
// A cap at the threads that came, when some did not come in time; never freed.
tbb::global_control* g_cap = nullptr;

std::size_t default_stack_size() noexcept {
    pthread_attr_t attr;
    std::size_t size = std::size_t{8} << 20;
    if (pthread_getattr_default_np(&attr) == 0) {
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
    }
    return size;
}

// True when `bytes` of address space can be mapped now.
bool room_for(std::size_t bytes) noexcept {
    void* p = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return false;
    munmap(p, bytes);
    return true;
}

// Runs one task per thread of the pool, each waiting until all have come (or
// the wait ends), so the pool starts every thread now; each takes its state.
// The number of threads that came, the calling one included.
std::size_t gather(std::size_t threads) noexcept {
#ifdef VF_PLAIN_THREAD_POOL
    return threads;  // its threads start per split, and stop with it
#endif
    std::atomic<std::size_t> came{0};
    const auto until = std::chrono::steady_clock::now() + kGatherWait;
    try {
        tbb::task_group_context own(tbb::task_group_context::isolated);
        tbb::parallel_for(
            tbb::blocked_range<std::size_t>(0, threads, 1),
            [&](const tbb::blocked_range<std::size_t>&) {
                interrupt::prepare_thread();
                if (std::chrono::steady_clock::now() >= until) return;
                came.fetch_add(1);
                while (came.load() < threads && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            },
            tbb::simple_partitioner(), own);
    } catch (...) {
        // A thread failed to start (its room was taken meanwhile): the cap
        // below keeps the pool at the threads that came.
    }
    return std::max<std::size_t>(1, came.load());
}

bool start_pool() noexcept {
    std::lock_guard<std::mutex> lock(g_start_mutex);
    if (g_started.load()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now < g_no_room_until) return false;
    const auto threads = static_cast<std::size_t>(tbb::this_task_arena::max_concurrency());
    const std::size_t stack = tbb::global_control::active_value(tbb::global_control::thread_stack_size);
    if (!room_for((threads - 1) * (stack + kThreadOverhead) + default_stack_size() + kThreadOverhead)) {
        g_no_room_until = now + kRetryAfter;
        return false;
    }
    interrupt::prepare_thread();
    watch_forks();
    detail::start_driver();
    const std::size_t came = gather(threads);
    if (came < threads) {
        try {
            g_cap = new tbb::global_control(tbb::global_control::max_allowed_parallelism, came);
        } catch (...) {
        }
    }
    g_started.store(true);
    return true;
}

}  // namespace

bool pool_available() {
    if (g_started.load(std::memory_order_relaxed)) [[likely]]
        return !g_forked_after_start.load(std::memory_order_relaxed);
    return start_pool();
}

std::size_t worker_count() {
    if (g_forked_after_start.load(std::memory_order_relaxed)) return 1;
    std::size_t arena = static_cast<std::size_t>(tbb::this_task_arena::max_concurrency());
    std::size_t cap = tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism);
    return std::max<std::size_t>(1, std::min(arena, cap));
}

namespace detail {

namespace {

// The thread that computes in place of a watched caller: it takes part in the
// pool's work as the caller would (the pool counts one computing thread that is
// not a worker), so the watched caller may wait without losing a worker. Made
// on first use; it never ends.
class Driver {
public:
    // Throws std::system_error when the thread cannot start.
    Driver() { std::thread([this] { serve(); }).detach(); }

    // Takes the driver for one operation; false when another thread has it.
    bool claim() { return !busy_.exchange(true, std::memory_order_acquire); }

    void run(void (*work)(void*), void* context) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            context_ = context;
            error_ = nullptr;
            done_.store(false, std::memory_order_relaxed);
            work_.store(work, std::memory_order_release);
        }
        posted_.notify_one();
        // Operations follow one another within a call, many of them short:
        // both sides spin a little before they sleep, so that a hand-over
        // costs no wake-up of a sleeping thread.
        if (!spin_until([&] { return done_.load(std::memory_order_acquire); }, kCallerSpin)) {
            std::unique_lock<std::mutex> lock(mutex_);
            while (!finished_.wait_for(lock, interrupt::kPollInterval,
                                       [&] { return done_.load(std::memory_order_acquire); })) {
                lock.unlock();
                interrupt::check_while_waiting();  // a stop reaches the work through its polls
                lock.lock();
            }
        }
        std::exception_ptr error;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            error = std::exchange(error_, nullptr);
        }
        busy_.store(false, std::memory_order_release);
        if (error) std::rethrow_exception(error);
    }

private:
    // Longer than the serial steps between the operations of one call (a
    // k-means iteration's sums), shorter than the hook's interval.
    static constexpr auto kCallerSpin = std::chrono::microseconds(1000);
    static constexpr auto kDriverSpin = std::chrono::microseconds(1000);

    // True once ready() holds, false when `spin` has passed first. The
    // spinning thread yields its core to the threads that compute.
    template <class Ready>
    static bool spin_until(const Ready& ready, std::chrono::microseconds spin) {
        const auto end = std::chrono::steady_clock::now() + spin;
        for (int k = 0;; ++k) {
            if (ready()) return true;
            if ((k & 15) == 15 && std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::yield();
        }
    }

    void serve() {
        interrupt::prepare_thread();
        auto posted = [&] { return work_.load(std::memory_order_acquire) != nullptr; };
        for (;;) {
            if (!spin_until(posted, kDriverSpin)) {
                std::unique_lock<std::mutex> lock(mutex_);
                posted_.wait(lock, posted);
            }
            void (*work)(void*) = work_.exchange(nullptr, std::memory_order_acquire);
            std::exception_ptr error;
            try {
                work(context_);
            } catch (...) {
                error = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                error_ = error;
                done_.store(true, std::memory_order_release);
            }
            finished_.notify_one();
        }
    }

    std::atomic<bool> busy_{false};
    std::mutex mutex_;
    std::condition_variable posted_, finished_;
    std::atomic<void (*)(void*)> work_{nullptr};
    void* context_ = nullptr;
    std::atomic<bool> done_{false};
    std::exception_ptr error_;
};

// Made when the pool starts; its thread lives as long as the process. None
// when the thread could not start: the watched caller then computes itself.
std::atomic<Driver*> g_driver{nullptr};

void start_driver() noexcept {
    try {
        g_driver.store(new Driver(), std::memory_order_release);
    } catch (...) {
    }
}

}  // namespace

void run_for_watched(void (*run)(void*), void* context) {
    Driver* d = g_driver.load(std::memory_order_acquire);
    if (!d || !d->claim()) return run(context);
    d->run(run, context);
}

void run_pieces_unstoppable(std::size_t pieces, void (*piece)(void*, std::size_t), void* context) noexcept {
    std::array<std::atomic<bool>, kMaxUnstoppablePieces> done{};
    auto run = [&](std::size_t k) {
        piece(context, k);
        done[k].store(true, std::memory_order_relaxed);
    };
    if (pool_available()) {
        try {
#ifdef VF_PLAIN_THREAD_POOL
            // A few plain threads, each taking every fourth piece.
            constexpr std::size_t kHelpers = 3;
            std::array<std::thread, kHelpers> helpers;
            for (std::size_t h = 0; h < kHelpers; ++h) {
                try {
                    helpers[h] = std::thread([&run, h, pieces] {
                        for (std::size_t k = h + 1; k < pieces; k += kHelpers + 1) run(k);
                    });
                } catch (...) {
                    break;  // that helper's pieces run below
                }
            }
            for (std::size_t k = 0; k < pieces; k += kHelpers + 1) run(k);
            for (std::thread& t : helpers)
                if (t.joinable()) t.join();
#else
            // Its own context: a cancellation of the work around the caller
            // does not reach it. Isolated: the waiting caller takes no other task.
            tbb::task_group_context own(tbb::task_group_context::isolated);
            tbb::this_task_arena::isolate([&] {
                tbb::parallel_for(
                    tbb::blocked_range<std::size_t>(0, pieces, 1),
                    [&](const tbb::blocked_range<std::size_t>& r) {
                        for (std::size_t k = r.begin(); k < r.end(); ++k) run(k);
                    },
                    tbb::simple_partitioner(), own);
            });
#endif
        } catch (...) {
            // Pieces not handed over run below.
        }
    }
    for (std::size_t k = 0; k < pieces; ++k)
        if (!done[k].load(std::memory_order_relaxed)) run(k);
}

}  // namespace detail

struct WorkerLimit::Impl {
    tbb::global_control control;
};

// The pool starts first, with all its threads, so that it needs none later.
WorkerLimit::WorkerLimit(std::size_t workers) {
    pool_available();
    impl_.reset(new Impl{tbb::global_control(tbb::global_control::max_allowed_parallelism, workers < 1 ? 1 : workers)});
}

WorkerLimit::~WorkerLimit() = default;

}  // namespace vf::parallel
