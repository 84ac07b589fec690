// The process-wide store behind the outer store lock. Every method that touches
// the store converts its arguments first, runs its kernel work inside
// with_store (outer lock shared) and builds Python results after it returns.
#pragma once

#include <shared_mutex>

#include "topology/store.h"

namespace vf::py {

struct GlobalStore {
    RwLock outer;
    TopologyStore store;
};

// Built empty on first use, never freed.
GlobalStore& global_store();

template <class F>
decltype(auto) with_store(F&& f) {
    GlobalStore& g = global_store();
    ReadGuard guard(g.outer);
    return f(g.store);
}

}  // namespace vf::py
