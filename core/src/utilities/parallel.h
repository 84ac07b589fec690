// The worker pool: data-parallel work over a list, split by halving.
//
// Every operation hands a list over and blocks until all of it is done. The
// list is cut in halves, the halves in halves again, as long as the pool offers
// splits; the pieces may run on any worker, and partial results are always
// joined left before right, so results follow the input order whatever the
// timing. Lists of fewer than two items run on the calling thread.
//
// Worker code must not touch the Python API or the outer store lock: it may
// reach the store only through the kernel's readers and writers.
//
// Every piece starts with interrupt::poll(), so a requested stop ends the work
// between pieces (long pieces poll inside as well). A thread with an
// interrupt::Watch works its share like any caller, and its polls ask the
// hook; but the pool keeps a caller that has run out of pieces in a wait that
// polls nothing until the last piece is done. So pieces of a grain are kept
// short (milliseconds) by their callers, and work of single items of unknown
// weight (map, both) is run by the pool's driver thread in the watched
// thread's place, while that thread waits and asks its hook every few
// milliseconds.
//
// The pool is oneTBB's. A process forked after the pool has started (the
// child inherits the runtime's state but none of its threads) runs every
// operation on its calling thread instead of waiting for workers that do not
// exist.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "utilities/interrupt.h"

#include <oneapi/tbb/parallel_invoke.h>
#include <oneapi/tbb/parallel_sort.h>

// ThreadSanitizer sees no ordering inside oneTBB (the system's build is not
// instrumented), so it would report the pool's own hand-overs as races. In a
// ThreadSanitizer build the halves run on plain threads instead, whose start
// and join it understands: same splitting, same joins, only the scheduler differs.
#if defined(__SANITIZE_THREAD__)
#define VF_PLAIN_THREAD_POOL 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VF_PLAIN_THREAD_POOL 1
#endif
#endif
#ifdef VF_PLAIN_THREAD_POOL
#include <exception>
#include <thread>
#endif

namespace vf::parallel {

// Workers the pool offers at the moment (the calling thread included); 1 in a
// forked child of a process that had started the pool.
std::size_t worker_count();

// True when work may be handed to the pool. The first call starts it, with
// all its threads at once (parallel.cpp); false while the address space has
// no room for their stacks, and in a forked child of a started pool.
bool pool_available();

// Caps the pool's workers while the object lives (for benchmarks and tests).
class WorkerLimit {
public:
    explicit WorkerLimit(std::size_t workers);
    ~WorkerLimit();
    WorkerLimit(const WorkerLimit&) = delete;
    WorkerLimit& operator=(const WorkerLimit&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

namespace detail {

#ifdef VF_PLAIN_THREAD_POOL
// Levels of nesting below which a half gets a thread of its own (at most
// 2^kPlainThreadLevels threads run at once); deeper halves run inline.
inline constexpr int kPlainThreadLevels = 3;
inline thread_local int plain_thread_level = 0;

template <class F, class G>
void invoke_both(const F& f, const G& g) {
    if (plain_thread_level >= kPlainThreadLevels) {
        f(), g();
        return;
    }
    const int level = plain_thread_level + 1;
    std::exception_ptr g_error;
    std::thread helper([&] {
        plain_thread_level = level;
        try {
            g();
        } catch (...) {
            g_error = std::current_exception();
        }
    });
    std::exception_ptr f_error;
    plain_thread_level = level;
    try {
        f();
    } catch (...) {
        f_error = std::current_exception();
    }
    plain_thread_level = level - 1;
    helper.join();
    if (f_error) std::rethrow_exception(f_error);
    if (g_error) std::rethrow_exception(g_error);
}
#else
// When a task elsewhere in the same parallel call throws, the pool cancels
// the rest and a nested call can return without having run f or g; the
// caller's results would then be missing. That is turned into an exception
// here: the pool drops it in favour of the first failure, which it rethrows
// to the caller of the outermost call.
template <class F, class G>
void invoke_both(const F& f, const G& g) {
    bool ran_f = false, ran_g = false;
    tbb::parallel_invoke([&] { interrupt::prepare_thread(), interrupt::poll(), f(), ran_f = true; },
                         [&] { interrupt::prepare_thread(), interrupt::poll(), g(), ran_g = true; });
    if (!ran_f || !ran_g) {
        if (interrupt::stop_requested()) throw interrupt::Interrupted();
        throw std::runtime_error("parallel work cancelled after a failure elsewhere");
    }
}
#endif

// Runs run(context) on the pool's driver thread while the calling thread,
// which has a Watch, waits and polls; exceptions are rethrown here. Runs it
// directly when the driver is busy with another thread's work.
void run_for_watched(void (*run)(void*), void* context);

// f(), on the driver thread when the calling thread is watched.
template <class F>
void top(const F& f) {
#ifdef VF_PLAIN_THREAD_POOL
    f();
#else
    if (!interrupt::watched()) return f();
    run_for_watched([](void* c) { (*static_cast<const F*>(c))(); }, const_cast<F*>(&f));
#endif
}

// Number of halvings that give at least one piece per worker.
inline int split_depth(std::size_t count) {
    if (count < 2 || !pool_available()) return 0;
    int depth = 0;
    for (std::size_t pieces = 1; pieces < worker_count(); pieces *= 2) ++depth;
    return depth;
}

// Halvings that leave pieces of at most `grain` items.
inline int grain_depth(std::size_t count, std::size_t grain) {
    if (count < 2 || !pool_available()) return 0;
    int depth = 0;
    for (std::size_t piece = count; piece > grain && depth < 64; piece = (piece + 1) / 2) ++depth;
    return depth;
}

// Halving down to single items (pieces of uneven cost are then balanced by
// the pool's work stealing); the depth stays at most 64.
inline int full_depth(std::size_t count) { return count < 2 || !pool_available() ? 0 : 64; }

template <class R, class Leaf, class Join>
R reduce_range(std::size_t begin, std::size_t end, int depth, const Leaf& leaf, const Join& join) {
    if (depth <= 0 || end - begin < 2) {
        interrupt::poll();
        return leaf(begin, end);
    }
    const std::size_t mid = begin + (end - begin) / 2;
    std::optional<R> left;
    std::optional<R> right;
    invoke_both([&] { left.emplace(reduce_range<R>(begin, mid, depth - 1, leaf, join)); },
                [&] { right.emplace(reduce_range<R>(mid, end, depth - 1, leaf, join)); });
    return join(std::move(*left), std::move(*right));
}

// reduce_range over [0, count). Pieces of a caller's grain are short (their
// callers keep them to milliseconds), so a watched caller works them itself
// and waits for the last one only briefly; a hand-over to the driver would
// cost about as much as short work (some 20 us). Single items of unknown
// weight (map's, both's) go to the driver for a watched caller.
template <class R, class Leaf, class Join>
R reduce_top(std::size_t count, int depth, const Leaf& leaf, const Join& join, bool heavy = false) {
    if (depth <= 0 || count < 2 || !heavy) return reduce_range<R>(0, count, depth, leaf, join);
    std::optional<R> out;
    top([&] { out.emplace(reduce_range<R>(0, count, depth, leaf, join)); });
    return std::move(*out);
}

}  // namespace detail

// leaf(begin, end) -> R handles the items [begin, end) in order; join(left,
// right) -> R combines two neighbouring pieces, left always the earlier one.
// The list is halved until there is one piece per worker.
template <class Leaf, class Join>
auto reduce(std::size_t count, const Leaf& leaf, const Join& join) {
    using R = std::invoke_result_t<const Leaf&, std::size_t, std::size_t>;
    return detail::reduce_top<R>(count, detail::split_depth(count), leaf, join);
}

// As reduce, with the list halved down to pieces of at most `grain` items:
// for items so cheap that one piece per item would cost more than the work.
template <class Leaf, class Join>
auto reduce_in_pieces(std::size_t count, std::size_t grain, const Leaf& leaf, const Join& join) {
    using R = std::invoke_result_t<const Leaf&, std::size_t, std::size_t>;
    return detail::reduce_top<R>(count, detail::grain_depth(count, grain), leaf, join);
}

// f(i) for every i in [0, count), in pieces of at most `grain` items: for
// work where item i writes only what belongs to item i.
template <class F>
void for_each_in_pieces(std::size_t count, std::size_t grain, const F& f) {
    auto leaf = [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) f(i);
        return 0;
    };
    reduce_in_pieces(count, grain, leaf, [](int, int) { return 0; });
}

// Sorts the range on the pool. Equal elements may end up in any order: for
// element types whose equal elements are indistinguishable.
template <class It>
void sort(It begin, It end) {
#ifdef VF_PLAIN_THREAD_POOL
    std::sort(begin, end);
#else
    if (pool_available()) tbb::parallel_sort(begin, end);
    else std::sort(begin, end);
#endif
}

// put(i, out) appends item i's results to `out`; the results of all items,
// in item order. Each piece of `grain` items fills a list of its own, and the
// lists are moved into one at their places at the end, so that every result
// is moved once (a reduction joining lists would move it at every level).
template <class T, class Put>
std::vector<T> gather(std::size_t count, std::size_t grain, const Put& put) {
    grain = std::max<std::size_t>(grain, 1);
    const std::size_t pieces = (count + grain - 1) / grain;
    std::vector<std::vector<T>> lists(pieces);
    for_each_in_pieces(pieces, 1, [&](std::size_t k) {
        for (std::size_t i = k * grain, end = std::min(count, i + grain); i < end; ++i) put(i, lists[k]);
    });
    std::vector<std::size_t> at(pieces + 1, 0);
    for (std::size_t k = 0; k < pieces; ++k) at[k + 1] = at[k] + lists[k].size();
    std::vector<T> out(at.back());
    for_each_in_pieces(pieces, 1, [&](std::size_t k) {
        std::move(lists[k].begin(), lists[k].end(), out.begin() + static_cast<std::ptrdiff_t>(at[k]));
        std::vector<T>().swap(lists[k]);
    });
    return out;
}

namespace detail {

inline constexpr std::size_t kMaxUnstoppablePieces = 64;

// Runs piece(context, k) once for every k in [0, pieces) (pieces at most
// kMaxUnstoppablePieces), as for_each_piece_unstoppable describes.
void run_pieces_unstoppable(std::size_t pieces, void (*piece)(void*, std::size_t), void* context) noexcept;

}  // namespace detail

// f(begin, end) over [0, count) cut in pieces of at least `grain` items, for
// work that must neither fail nor stop half-way (a writer filling its records
// under its table locks). No piece polls, and the calling thread runs only
// these pieces while it waits, since other work might wait on locks it holds.
// A piece that the pool could not be handed (the hand-over itself failed) runs
// on the calling thread afterwards, so every piece runs exactly once. f must
// not throw.
template <class F>
void for_each_piece_unstoppable(std::size_t count, std::size_t grain, const F& f) noexcept {
    const std::size_t by_grain = count / std::max<std::size_t>(grain, 1);
    // Less than two pieces' worth (a small write): no need to ask the pool its size.
    const std::size_t pieces =
        by_grain < 2 ? by_grain : std::min({detail::kMaxUnstoppablePieces, by_grain, 4 * worker_count()});
    if (pieces < 2) {
        if (count > 0) f(std::size_t{0}, count);
        return;
    }
    struct Context {
        const F* f;
        std::size_t count, pieces;
    } context{&f, count, pieces};
    detail::run_pieces_unstoppable(
        pieces,
        [](void* c, std::size_t k) {
            const Context& x = *static_cast<const Context*>(c);
            (*x.f)(k * x.count / x.pieces, (k + 1) * x.count / x.pieces);
        },
        &context);
}

// As for_each_in_pieces, for items whose work has no bound the caller can
// keep short (a neighbourhood as large as the whole input): a watched caller
// hands the pieces to the driver and asks its hook while it waits, and f
// polls itself.
template <class F>
void for_each_in_long_pieces(std::size_t count, std::size_t grain, const F& f) {
    auto leaf = [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) f(i);
        return 0;
    };
    detail::reduce_top<int>(count, detail::grain_depth(count, grain), leaf, [](int, int) { return 0; }, true);
}

// f(i) for every i in [0, count), each item a task of its own: for a few
// items of uneven, perhaps long, work (as map's), which a watched caller
// hands to the driver, asking its hook while it waits.
template <class F>
void for_each_item(std::size_t count, const F& f) {
    auto leaf = [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) f(i);
        return 0;
    };
    detail::reduce_top<int>(count, detail::full_depth(count), leaf, [](int, int) { return 0; }, true);
}

// f() and g() side by side; one after the other where the pool is not available.
template <class F, class G>
void both(const F& f, const G& g) {
    if (pool_available()) detail::top([&] { detail::invoke_both(f, g); });
    else f(), g();
}

// f(item) for every item; the results in the order of the items. The list is
// halved down to pieces of `grain` items (single items by default), for work
// whose items differ much in cost; a larger grain saves the pool's overhead
// where items are cheap.
template <class T, class F>
auto map(const std::vector<T>& items, const F& f, std::size_t grain = 1) {
    using R = std::invoke_result_t<const F&, const T&>;
    using Piece = std::vector<R>;
    auto leaf = [&](std::size_t begin, std::size_t end) {
        Piece out;
        out.reserve(end - begin);
        for (std::size_t i = begin; i < end; ++i) out.push_back(f(items[i]));
        return out;
    };
    auto join = [](Piece left, Piece right) {
        left.insert(left.end(), std::make_move_iterator(right.begin()), std::make_move_iterator(right.end()));
        return left;
    };
    const int depth = grain <= 1 ? detail::full_depth(items.size()) : detail::grain_depth(items.size(), grain);
    return detail::reduce_top<Piece>(items.size(), depth, leaf, join, grain <= 1);
}

}  // namespace vf::parallel
