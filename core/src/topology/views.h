// Views of the store's records (store.h): a View takes the table locks of a
// set of kinds once, shared, in the store's order whatever order the kinds
// are named in, and hands out the records of those kinds by const reference
// while it lives; a ViewRef reads under a view its caller holds.
#pragma once

#include "topology/store.h"

namespace vf {

// The records of the kinds in M, readable while a View over them (or over
// more kinds) lives: passed by value to functions that read under a view
// their caller holds. Records come by const reference; a stale or foreign
// handle throws StaleHandleError.
template <KindSet M>
class ViewRef {
public:
    static constexpr KindSet kinds = M;

    template <KindSet W>
        requires((W & M) == M)
    ViewRef(const ViewRef<W>& wider) noexcept : s_(&wider.store()) {}  // NOLINT: narrowing a view is intended

    template <TopologyKind K>
    const Record<K>& at(Handle<K> h) const {
        static_assert((M & kind_bit(K)) != 0, "the view does not hold this kind's table");
        return table<K>().at(h);
    }
    template <TopologyKind K>
    bool holds(Handle<K> h) const noexcept {
        static_assert((M & kind_bit(K)) != 0, "the view does not hold this kind's table");
        return table<K>().holds(h);
    }
    // Number of records of kind K, and the record at an index below it.
    template <TopologyKind K>
    std::size_t count() const noexcept {
        static_assert((M & kind_bit(K)) != 0, "the view does not hold this kind's table");
        return table<K>().records.size();
    }
    template <TopologyKind K>
    const Record<K>& by_index(std::size_t i) const noexcept {
        static_assert((M & kind_bit(K)) != 0, "the view does not hold this kind's table");
        return table<K>().records[i];
    }
    Point3 point(VertexHandle v) const {
        const VertexRecord& r = at(v);
        return {r.x, r.y, r.z};
    }
    const TopologyStore& store() const noexcept { return *s_; }

protected:
    explicit ViewRef(const TopologyStore& s) noexcept : s_(&s) {}

    template <TopologyKind K>
    const Table<K>& table() const noexcept {
        return s_->template table<K>();
    }
    void lock() const { s_->lock_tables(0, M); }
    void unlock() const noexcept { s_->unlock_tables(0, M); }

    const TopologyStore* s_;
};

// The table locks of the kinds in M, taken shared for the view's lifetime.
template <KindSet M>
class View : public ViewRef<M> {
public:
    explicit View(const TopologyStore& s) : ViewRef<M>(s) { this->lock(); }
    ~View() { this->unlock(); }
    View(const View&) = delete;
    View& operator=(const View&) = delete;
};

// Views named by their kinds, and by their top kind with everything below it.
template <TopologyKind... Ks>
using ReadView = View<kKinds<Ks...>>;
template <TopologyKind Top>
using ViewBelow = View<kinds_below(Top)>;
template <TopologyKind Top>
using Below = ViewRef<kinds_below(Top)>;

// Runs f(record) under the record's table lock taken shared.
template <TopologyKind K, class F>
auto read_record(const TopologyStore& s, Handle<K> h, F&& f) {
    ReadView<K> view(s);
    return f(view.at(h));
}

}  // namespace vf
