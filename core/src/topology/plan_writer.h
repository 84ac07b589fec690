// The one writer's steps (write_plan.h describes the write): what it
// allocates and gathers before the locks (plan_room.cpp), what it checks and
// reserves under them before any change (plan_checks.cpp), and the change
// itself (plan_writer.cpp). For the writer inside topology/ only.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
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

    void add(std::uint32_t n, std::uint32_t parent, bool unique) {
        std::uint32_t& c = count[n];
        if (unique && c > 0 && repeats(n, c, parent)) return;
        if (c < room) first[std::size_t(n) * room + c] = parent;
        else more.emplace_back(n, parent);
        ++c;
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

struct PlanWriter : PlanLinks {
    using PlanLinks::PlanLinks;

    Written run(PlanEdits* edits);

    // ---- before the locks (plan_checks.cpp, plan_room.cpp) ----
    void check_plan();
    void choose_tables();
    void prepare_lists();
    void gather_new_parents(TopologyKind parent);
    void make_heap_lists();
    void allocate_wire_lists(std::uint32_t from, std::uint32_t to);
    void allocate_lists();
    void allocate_handed_back();
    void mark_crowded_new();
    void make_all_room();
    bool all_have_room() const;

    // ---- under the locks, before any change (plan_checks.cpp) ----
    void check_existing();
    void find_existing_edges();
    void reserve_existing_lists();
    void undo_placeholders() noexcept;
    void reserve_crowded();

    // ---- the change: cannot fail (plan_writer.cpp) ----
    void draw_identifiers() noexcept;
    void make_records() noexcept;
    void make_vertices(std::uint32_t from, std::uint32_t to) noexcept;
    void make_edges(std::uint32_t from, std::uint32_t to) noexcept;
    void make_wires(std::uint32_t from, std::uint32_t to) noexcept;
    void make_faces(std::uint32_t from, std::uint32_t to) noexcept;
    void make_shells(std::uint32_t from, std::uint32_t to) noexcept;
    void make_cells(std::uint32_t from, std::uint32_t to) noexcept;
    void make_complexes(std::uint32_t from, std::uint32_t to) noexcept;
    void make_clusters(std::uint32_t from, std::uint32_t to) noexcept;
    void replace_placeholders() noexcept;
    void file_crowded() noexcept;
    void take_given_lists() noexcept;

    // The handle of a record the plan's lists name (identifiers drawn).
    template <TopologyKind Kind>
    Handle<Kind> handle(WritePlan::Code c) const noexcept {
        return out.handle(p.ref<Kind>(c));
    }

    // Record n's parent list `list`, from the parents gathered for it.
    template <class Record, class List>
    void fill_parents(Record& r, List list, std::uint32_t n) noexcept {
        constexpr unsigned number = parent_list_number(List{});
        const NewParents& g = new_parents[number];
        if (!g.used()) return;
        auto& entries = r.*list;
        using H = std::remove_cvref_t<decltype(entries[0])>;
        auto put = [&](std::uint32_t parent) { entries.push_back(out.handle(PlanRef<H::kind>::planned(parent))); };
        const std::uint32_t c = g.count[n];
        const std::uint32_t* first = g.first.data() + std::size_t(n) * g.room;
        if (c <= g.room) {
            for (std::uint32_t i = 0; i < c; ++i) put(first[i]);
            return;
        }
        auto& heap = std::get<number>(heap_lists).of(n);
        entries = std::move(heap.list);
        for (std::uint32_t i = 0; i < g.room; ++i) put(first[i]);
        for (std::uint32_t i = heap.more_from; i < heap.more_from + c - g.room; ++i) put(g.more[i].second);
    }

    bool touches_existing = false;  // some record of the plan names an existing record
    KindSet exclusive = 0, shared = 0;

    // Per planned edge made for sharing: whether it is filed in the crowded map.
    SmallVector<std::uint8_t, 1> crowded;
    std::size_t crowded_count = 0;
    std::vector<std::uint32_t> linked;  // per new vertex: edges of the plan linked to it so far

    Written out;
    RecordCounts base{};  // each table's size when the records are made
    RecordCounts made{};  // records made per kind (planned edges found are not)

    // The records' own lists, allocated before any lock.
    std::vector<std::vector<EdgeHandle>> wire_edges;
    std::vector<std::vector<bool>> wire_flags;
    std::vector<std::vector<WireHandle>> face_inner;
    std::vector<std::vector<FaceHandle>> shell_faces;
    std::vector<std::vector<ShellHandle>> cell_inner;
    std::vector<std::vector<CellHandle>> complex_cells;
    std::vector<std::vector<AnyHandle>> cluster_members;

    // The parent lists of new records: gathered before the locks, with heap
    // room for those that outgrow their inline room.
    std::array<NewParents, kParentListCount> new_parents;
    std::tuple<HeapLists<SmallVector<EdgeHandle, 4>>, HeapLists<SmallVector<WireHandle, 2>>,
               HeapLists<SmallVector<FaceHandle, 2>>, HeapLists<SmallVector<FaceHandle, 2>>,
               HeapLists<SmallVector<ShellHandle, 2>>, HeapLists<SmallVector<CellHandle, 2>>,
               HeapLists<SmallVector<CellHandle, 2>>, HeapLists<SmallVector<CellComplexHandle, 2>>>
        heap_lists;
};

}  // namespace vf::detail
