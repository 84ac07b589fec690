// The store's tables and locks, for the code inside topology/ that writes:
// the one writer (direct_write.cpp and the plan writer, plan_*.cpp), the
// store's own upkeep (store.cpp: roll back, clearing) and cell complex
// assembly's edits in place. Nothing outside topology/ includes this header.
#pragma once

#include <optional>

#include "topology/store.h"

namespace vf::detail {

struct Tables {
    template <TopologyKind K>
    static Table<K>& of(TopologyStore& s) noexcept {
        return s.table<K>();
    }
    template <TopologyKind K>
    static const Table<K>& of(const TopologyStore& s) noexcept {
        return s.table<K>();
    }
    static FlatHashMap<std::uint64_t, EdgeHandle, PairHash>& crowded_edges(TopologyStore& s) noexcept {
        return s.crowded_edges_;
    }
    static const FlatHashMap<std::uint64_t, EdgeHandle, PairHash>& crowded_edges(const TopologyStore& s) noexcept {
        return s.crowded_edges_;
    }
    static void lock(const TopologyStore& s, KindSet exclusive, KindSet shared) {
        s.lock_tables(exclusive, shared);
    }
    static void unlock(const TopologyStore& s, KindSet exclusive, KindSet shared) noexcept {
        s.unlock_tables(exclusive, shared);
    }
};

// Table locks held for the lifetime of the object: `exclusive` ones
// exclusively, `shared` ones shared, taken in the store's order.
class TableLocks {
public:
    TableLocks(const TopologyStore& s, KindSet exclusive, KindSet shared = 0)
        : s_(&s), exclusive_(exclusive), shared_(shared) {
        Tables::lock(s, exclusive, shared);
    }
    ~TableLocks() { release(); }
    TableLocks(const TableLocks&) = delete;
    TableLocks& operator=(const TableLocks&) = delete;
    void release() noexcept {
        if (s_) Tables::unlock(*s_, exclusive_, shared_);
        s_ = nullptr;
    }

private:
    const TopologyStore* s_;
    KindSet exclusive_, shared_;
};

// Gives the identifiers [first, end) back when they are the last ones drawn:
// a write that fails leaves the counter as it found it, unless another
// writer drew an identifier since (then the numbers are skipped, as ever).
inline void give_back_identifiers(TopologyId first, TopologyId end) noexcept {
    NEXT_ID.compare_exchange_strong(end, first, std::memory_order_relaxed);
}

// Removes the records of the kinds in `kinds` whose identifiers are `first`
// or later, with their parent-list entries and edge sharing (the linking
// rule, undone). The caller holds those tables exclusively; the records of
// the tables they link into are in `kinds` too.
void remove_made_since(TopologyStore& s, TopologyId first, KindSet kinds) noexcept;

// The caller holds the edges and vertices tables, at least shared, and has
// checked both vertices: the edge made for sharing between a and b, in
// either direction, if any (the latest one made for the pair).
std::optional<EdgeHandle> find_shared_edge(const TopologyStore& s, VertexHandle a, VertexHandle b);

}  // namespace vf::detail
