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

// The parents each new record of one kind gets in one of its lists, as plan
// numbers in the order the links are made: record n's are
// parents[begin[n] .. end[n]).
struct NewParents {
    SmallVector<std::uint32_t, 2> begin, end, parents;
};

// Room for the parent lists of new records that outgrow their inline room,
// made before the locks, by plan number.
template <class List>
struct HeapLists {
    std::vector<std::pair<std::uint32_t, List>> lists;  // in increasing number

    List& of(std::uint32_t n) noexcept {
        auto it = std::lower_bound(lists.begin(), lists.end(), n,
                                   [](const auto& entry, std::uint32_t k) { return entry.first < k; });
        return it->second;
    }
};

struct PlanWriter : PlanLinks {
    using PlanLinks::PlanLinks;

    Written run();

    // ---- before the locks (plan_checks.cpp, plan_room.cpp) ----
    void check_plan();
    void choose_tables();
    void gather_new_parents();
    void allocate_lists();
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

    // Record n's parent list `list`, from the parents gathered for it.
    template <class Record, class List>
    void fill_parents(Record& r, List list, std::uint32_t n) noexcept {
        constexpr unsigned number = parent_list_number(List{});
        const NewParents& gathered = new_parents[number];
        auto& entries = r.*list;
        const std::uint32_t b = gathered.begin[n], e = gathered.end[n];
        if (e - b > entries.capacity()) entries = std::move(std::get<number>(heap_lists).of(n));
        using H = std::remove_cvref_t<decltype(entries[0])>;
        for (std::uint32_t i = b; i < e; ++i) entries.push_back(out.handle(PlanRef<H::kind>::planned(gathered.parents[i])));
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
