// The process-wide store behind the outer store lock. Every method that touches
// the store converts its arguments first, runs its kernel work inside
// with_store (outer lock shared) and builds Python results after it returns.
#pragma once

#include <new>
#include <shared_mutex>
#include <type_traits>
#include <utility>

#include "topology/store.h"
#include "utilities/interrupt.h"

namespace vf::py {

struct GlobalStore {
    RwLock outer;
    TopologyStore store;
};

// Built empty on first use, never freed.
GlobalStore& global_store();

// Empties the store, waiting for running methods (the outer lock exclusively).
void clear_global_store();

// f(store) under the outer lock. When f runs out of memory or is interrupted,
// the records it made are removed again (TopologyStore::roll_back): no other
// thread writes meanwhile, since the calling thread keeps the interpreter
// lock throughout and the pool's workers work for this call only.
template <class F>
decltype(auto) with_store(F&& f) {
    GlobalStore& g = global_store();
    ReadGuard guard(g.outer);
    const TopologyId first = NEXT_ID.load(std::memory_order_acquire);
    try {
        return f(g.store);
    } catch (const std::bad_alloc&) {
        g.store.roll_back(first, true);  // and its room, which memory may be short of
        throw;
    } catch (const interrupt::Interrupted&) {
        g.store.roll_back(first, false);  // the room stays, as clear_store keeps it
        throw;
    }
}

// with_store for kernel work that reports its failure as a value: when
// failed(result), the records it made on the way are removed as well, so a
// refused call leaves the store as it found it.
template <class F, class Failed>
auto with_store_undone_on(F&& f, Failed&& failed) {
    return with_store([&](TopologyStore& s) {
        const TopologyId first = NEXT_ID.load(std::memory_order_acquire);
        auto result = f(s);
        if (failed(result)) s.roll_back(first, false);
        return result;
    });
}

// f(store) under the outer lock, for work that makes no record: nothing to
// remove when it fails.
template <class F>
decltype(auto) reading_store(F&& f) {
    GlobalStore& g = global_store();
    ReadGuard guard(g.outer);
    return f(std::as_const(g.store));
}

// A method body that is one kernel call, Query(store, args...), under the outer
// lock: method<kernel<&Face::vertices>>("Vertices($self)", "Get vertices").
// One instantiation may serve several methods, in one class or in several.
// A query (taking the store const) needs no roll back.
template <auto Query>
struct KernelCall;

template <class R, class S, class... A, R (*Query)(S, A...)>
struct KernelCall<Query> {
    static R call(A... args) {
        if constexpr (std::is_const_v<std::remove_reference_t<S>>)
            return reading_store([&](const TopologyStore& s) -> R { return Query(s, std::move(args)...); });
        else
            return with_store([&](TopologyStore& s) -> R { return Query(s, std::move(args)...); });
    }
};

template <auto Query>
inline constexpr auto kernel = &KernelCall<Query>::call;

}  // namespace vf::py
