#include "utilities/late_release.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

namespace vf::late_release {

namespace {

// A few stopped calls' worth; a full queue frees in place.
constexpr std::size_t kSlots = 64;
// The thread only calls destructors: a small stack does.
constexpr std::size_t kStackBytes = 256 * 1024;

struct Item {
    void* object;
    void (*destroy)(void*);
};

// Never destroyed: the releasing thread may still run while statics are
// torn down at exit.
struct Releaser {
    std::mutex mutex;
    Item queue[kSlots];
    std::size_t count = 0;
    // Handed over and not yet destroyed (the queue's and the one in hand).
    std::atomic<std::size_t> pending{0};
    // Counts the queue's items, for the thread to sleep on.
    std::atomic<std::uint32_t> queued{0};
    bool started = false;
    bool failed = false;  // the thread could not start: free in place from then on
};

// Null when even this could not be had: everything is then freed in place.
Releaser* releaser() {
    static Releaser* const r = new (std::nothrow) Releaser();
    return r;
}

void* release_loop(void*) {
    Releaser& r = *releaser();
    for (;;) {
        r.queued.wait(0, std::memory_order_acquire);
        Item item;
        {
            std::lock_guard<std::mutex> lock(r.mutex);
            item = r.queue[--r.count];
            r.queued.fetch_sub(1, std::memory_order_relaxed);
        }
        item.destroy(item.object);
        if (r.pending.fetch_sub(1, std::memory_order_acq_rel) == 1) r.pending.notify_all();
    }
    return nullptr;
}

// A forked child has no releasing thread: what its parent had queued is
// freed in the child's copy now, and the child frees in place from then on.
// (An object the thread had in hand at the fork stays unfreed in the child.)
void before_fork() { releaser()->mutex.lock(); }
void after_fork_in_parent() { releaser()->mutex.unlock(); }
void after_fork_in_child() {
    Releaser& r = *releaser();
    for (std::size_t i = 0; i < r.count; ++i) r.queue[i].destroy(r.queue[i].object);
    r.count = 0;
    r.queued.store(0, std::memory_order_relaxed);
    r.pending.store(0, std::memory_order_relaxed);
    r.failed = true;
    r.mutex.unlock();
}

void wait_at_exit() { wait_until_released(); }

// Under the mutex.
bool start_thread(Releaser& r) {
    if (r.started) return true;
    if (r.failed) return false;
    bool ok = pthread_atfork(before_fork, after_fork_in_parent, after_fork_in_child) == 0 &&
              std::atexit(wait_at_exit) == 0;
    pthread_attr_t attr;
    ok = ok && pthread_attr_init(&attr) == 0;
    if (ok) {
        pthread_t thread;
        ok = pthread_attr_setstacksize(&attr, kStackBytes) == 0 &&
             pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) == 0 &&
             pthread_create(&thread, &attr, release_loop, nullptr) == 0;
        pthread_attr_destroy(&attr);
    }
    r.started = ok;
    r.failed = !ok;
    return ok;
}

}  // namespace

void hand_over(void* object, void (*destroy)(void*)) noexcept {
    Releaser* r = releaser();
    bool taken = false;
    if (r) {
        std::lock_guard<std::mutex> lock(r->mutex);
        if (r->count < kSlots && start_thread(*r)) {
            r->queue[r->count++] = {object, destroy};
            r->pending.fetch_add(1, std::memory_order_relaxed);
            r->queued.fetch_add(1, std::memory_order_release);
            taken = true;
        }
    }
    if (taken) r->queued.notify_one();
    else destroy(object);
}

void wait_until_released() noexcept {
    Releaser* r = releaser();
    if (!r) return;
    for (std::size_t n = r->pending.load(std::memory_order_acquire); n != 0;
         n = r->pending.load(std::memory_order_acquire))
        r->pending.wait(n, std::memory_order_acquire);
}

}  // namespace vf::late_release
