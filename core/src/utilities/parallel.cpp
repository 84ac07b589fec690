#include "utilities/parallel.h"

#include <pthread.h>

#include <atomic>

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/task_arena.h>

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

bool pool_available() {
    if (g_forked_after_start.load(std::memory_order_relaxed)) return false;
    if (!g_started.load(std::memory_order_relaxed)) {
        watch_forks();
        g_started.store(true);
    }
    return true;
}

std::size_t worker_count() {
    if (g_forked_after_start.load(std::memory_order_relaxed)) return 1;
    std::size_t arena = static_cast<std::size_t>(tbb::this_task_arena::max_concurrency());
    std::size_t cap = tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism);
    return std::max<std::size_t>(1, std::min(arena, cap));
}

struct WorkerLimit::Impl {
    tbb::global_control control;
};

WorkerLimit::WorkerLimit(std::size_t workers)
    : impl_(new Impl{tbb::global_control(tbb::global_control::max_allowed_parallelism, workers < 1 ? 1 : workers)}) {}

WorkerLimit::~WorkerLimit() = default;

}  // namespace vf::parallel
