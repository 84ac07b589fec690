// The plan writer: large plans (write_plan.h) in steps, each with a value of
// its own. Before the locks (plan_room.cpp) it prepares everything the new
// records need: their parent lists, gathered whole (every parent of a new
// record is a record of the plan), their own lists and the handles handed
// back; it reserves and maps the tables' room. Under the locks, before any
// change (plan_checks.cpp), it checks every existing handle, finds the shared
// edges that exist already, draws the identifiers and links the new records
// into the existing records' parent lists; a failure there takes those
// entries out again. Then the change (plan_writer.cpp), which cannot fail:
// the records made slot by slot, on the pool when there are many. For the
// writer inside topology/ only.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "topology/plan_links.h"

namespace vf::detail {

// The parents the new records of one kind get in one of their lists, as plan
// numbers in the order the links are made: record n's first ones, up to the
// list's inline room, in first[n * room ...], the others in `more` as
// (record, parent) pairs, sorted by record once all are in. Empty for a list
// that the plan does not extend.
struct NewParents {
    std::uint32_t room = 0;
    std::vector<std::uint32_t> first;
    std::vector<std::uint32_t> count;  // per record
    std::vector<std::pair<std::uint32_t, std::uint32_t>> more;

    bool used() const noexcept { return !count.empty(); }

    // Appends `parent` to record n's list (unless `once` and it is there);
    // reports whether it did.
    bool add(std::uint32_t n, std::uint32_t parent, bool once) {
        std::uint32_t& c = count[n];
        if (once && c > 0 && repeats(n, c, parent)) return false;
        if (c < room) first[std::size_t(n) * room + c] = parent;
        else more.emplace_back(n, parent);
        ++c;
        return true;
    }

    // Whether `parent` is record n's last parent so far (no other record's
    // link to n comes between two links of one record, so a repeat is last).
    bool repeats(std::uint32_t n, std::uint32_t c, std::uint32_t parent) const noexcept {
        if (c <= room) return first[std::size_t(n) * room + c - 1] == parent;
        for (auto it = more.rbegin(); it != more.rend() && it->second == parent; ++it)
            if (it->first == n) return true;
        return false;
    }
};

// Heap room for the parent lists of new records that outgrow their inline
// room, made before the locks, in increasing record number: the list and
// where the record's pairs start in NewParents::more.
template <class L>
struct HeapLists {
    using List = L;
    struct Entry {
        std::uint32_t record;
        std::uint32_t more_from;
        L list;
    };
    std::vector<Entry> lists;

    Entry& of(std::uint32_t n) noexcept {
        return *std::lower_bound(lists.begin(), lists.end(), n,
                                 [](const Entry& e, std::uint32_t k) { return e.record < k; });
    }
};

// One HeapLists per parent list, in the lists' order.
template <class Lists>
struct HeapListsOf;
template <std::size_t... L>
struct HeapListsOf<std::index_sequence<L...>> {
    using type = std::tuple<HeapLists<std::remove_cvref_t<
        decltype(std::declval<Record<kParentLists[L].owner>&>().*list_member<static_cast<unsigned>(L)>())>>...>;
};
using ParentHeapLists = HeapListsOf<std::make_index_sequence<kParentListCount>>::type;

// What the writer makes before it takes a lock.
struct Prepared {
    Prepared() = default;
    Prepared(Prepared&&) = default;
    Prepared& operator=(Prepared&&) = default;
    // Frees the wires' lists on the pool: a write stopped before its change
    // holds two for each of perhaps millions of wires.
    ~Prepared();

    // The parent lists of the new records, by parent list.
    std::array<NewParents, kParentListCount> parents;
    ParentHeapLists heap;
    // The records' own lists.
    std::vector<std::vector<EdgeHandle>> wire_edges;
    std::vector<std::vector<bool>> wire_flags;
    std::vector<std::vector<WireHandle>> face_inner;
    std::vector<std::vector<FaceHandle>> shell_faces;
    std::vector<std::vector<ShellHandle>> cell_inner;
    std::vector<std::vector<CellHandle>> complex_cells;
    std::vector<std::vector<AnyHandle>> cluster_members;
    // The handles handed back, filled when identifiers are drawn.
    Written out;
    // Per planned edge: filed in the crowded-edge map. Decided where the edge
    // joins its lower vertex's list: here for a new vertex, under the locks
    // for an existing one.
    SmallVector<std::uint8_t, 1> crowded;
};

class PlanWriter {
public:
    // With `edits`, made with the plan's records (write_plan.h).
    PlanWriter(TopologyStore& s, WritePlan& plan, PlanEdits* edits);
    Written run();

private:
    // ---- before the locks (plan_checks.cpp, plan_room.cpp) ----
    void check_plan() const;
    Prepared prepare();
    void gather_new_parents(TopologyKind parent, Prepared& prepared);
    void allocate_lists(Prepared& prepared) const;
    void allocate_wire_lists(Prepared& prepared, std::uint32_t from, std::uint32_t to) const;
    void allocate_handed_back(Written& out) const;
    void make_room();
    bool has_room() const;

    // ---- under the locks, before any change (plan_checks.cpp) ----
    void check_existing() const;
    SmallVector<EdgeHandle, 1> find_existing_edges() const;
    // Links the new records into the existing records' parent lists (with
    // the crowding of edges whose lower vertex exists), then makes room in
    // the crowded-edge map; either may throw, and is then undone by
    // unlink_from_existing.
    void link_into_existing(Prepared& prepared);
    void reserve_crowded(const Prepared& prepared);
    void unlink_from_existing(TopologyId first) noexcept;

    // ---- the change: cannot fail (plan_writer.cpp) ----
    // Draws the identifiers in one block in plan order; returns the first.
    TopologyId draw_identifiers(Written& out) noexcept;
    // Makes the records in blocks of the plan's records taken as one range.
    // With `made` (a flag per block), a block begins only while no stop is
    // requested; when one is, the blocks made are destroyed again, nothing
    // is in the tables and the result is false.
    bool make_records(Prepared& prepared, std::span<std::uint8_t> made) noexcept;
    std::size_t blocks() const noexcept;
    std::array<std::size_t, kKindCount + 1> kind_starts() const noexcept;
    // f(kind, from, to) for each kind's part of [from, to) of the one range.
    template <class F>
    void for_each_kind_in(std::size_t from, std::size_t to, F&& f) const noexcept;
    static bool may_go_on() noexcept;
    void unmake_records(const Written& out, std::span<const std::uint8_t> made) noexcept;
    template <TopologyKind Kind>
    void unmake(const Written& out, std::uint32_t from, std::uint32_t to) noexcept;
    void make_vertices(Prepared& prepared, std::uint32_t from, std::uint32_t to) noexcept;
    void make_edges(Prepared& prepared, std::uint32_t from, std::uint32_t to) noexcept;
    void make_wires(Prepared& prepared, std::uint32_t from, std::uint32_t to) noexcept;
    void make_faces(Prepared& prepared, std::uint32_t from, std::uint32_t to) noexcept;
    void make_shells(Prepared& prepared, std::uint32_t from, std::uint32_t to) noexcept;
    void make_cells(Prepared& prepared, std::uint32_t from, std::uint32_t to) noexcept;
    void make_complexes(Prepared& prepared, std::uint32_t from, std::uint32_t to) noexcept;
    void make_clusters(Prepared& prepared, std::uint32_t from, std::uint32_t to) noexcept;
    void file_crowded(const Prepared& prepared) noexcept;

    // The handle of a record the plan's lists name (identifiers drawn).
    template <TopologyKind Kind>
    Handle<Kind> handle(const Written& out, WritePlan::Code c) const noexcept {
        return out.handle(plan_.p.ref<Kind>(c));
    }

    // Record n's parent list L, from the parents gathered for it.
    template <unsigned L, class Record>
    void fill_parents(Prepared& prepared, Record& r, std::uint32_t n) noexcept {
        const NewParents& g = prepared.parents[L];
        if (!g.used()) return;
        auto& entries = r.*list_member<L>();
        auto put = [&](std::uint32_t parent) {
            entries.push_back(prepared.out.handle(PlanRef<kParentLists[L].parent>::planned(parent)));
        };
        const std::uint32_t c = g.count[n];
        const std::uint32_t* first = g.first.data() + std::size_t(n) * g.room;
        if (c <= g.room) {
            for (std::uint32_t i = 0; i < c; ++i) put(first[i]);
            return;
        }
        auto& heap = std::get<L>(prepared.heap).of(n);
        entries = std::move(heap.list);
        for (std::uint32_t i = 0; i < g.room; ++i) put(first[i]);
        for (std::uint32_t i = heap.more_from; i < heap.more_from + c - g.room; ++i) put(g.more[i].second);
    }

    PlanLinks plan_;               // the plan, and the linking rule over it
    PlanEdits* const edits_;
    const bool touches_existing_;  // some record of the plan names an existing record
    const KindSet exclusive_, shared_;  // the tables held
};

}  // namespace vf::detail
