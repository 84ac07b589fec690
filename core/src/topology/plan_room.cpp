// Everything the writer allocates before it takes a lock: the parent lists
// of the new records, gathered in full (every parent of a new record is a
// record of the plan), with heap room for the long ones; the records' own
// lists; the handles handed back; and room in the tables, mapped ahead.
#include <limits>
#include <string>

#include "topology/plan_writer.h"
#include "utilities/interrupt.h"

namespace vf::detail {

using K = TopologyKind;

namespace {

// Room for the lists of `gathered` that outgrow their inline room.
template <class List>
void make_heap_lists(HeapLists<List>& heap, const NewParents& gathered) {
    const std::uint32_t n = gathered.end.size();
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t size = gathered.end[i] - gathered.begin[i];
        if (size > List::kInlineRoom) {
            heap.lists.emplace_back(i, List{});
            heap.lists.back().second.reserve(size);
        }
    }
}

template <std::size_t... I>
void make_all_heap_lists(PlanWriter& w, std::index_sequence<I...>) {
    (make_heap_lists(std::get<I>(w.heap_lists), w.new_parents[I]), ...);
}

}  // namespace

void PlanWriter::gather_new_parents() {
    // Counted, then placed: record n's parents start where the counts of
    // the records before it end. A link repeated to a record for a list that
    // keeps no repeats comes right after the first (the rule makes a record's
    // links to one child one after another), so the count may be higher than
    // what is placed; the room left over is not used.
    for (unsigned list = 0; list < kParentListCount; ++list) {
        NewParents& g = new_parents[list];
        g.begin.resize(static_cast<std::uint32_t>(planned[static_cast<unsigned>(kParentListOwner[list])] + 1));
    }
    for_each_link(
        [&](auto child, auto list, std::uint32_t, bool) {
            if (child.made()) ++new_parents[parent_list_number(list)].begin[child.handle.index + 1];
        },
        false);
    for (NewParents& g : new_parents) {
        const std::uint32_t n = g.begin.size() - 1;
        for (std::uint32_t i = 0; i < n; ++i) g.begin[i + 1] += g.begin[i];
        g.end.resize(n);
        for (std::uint32_t i = 0; i < n; ++i) g.end[i] = g.begin[i];
        g.parents.resize(g.begin[n]);
    }
    for_each_link(
        [&](auto child, auto list, std::uint32_t parent, bool unique) {
            if (!child.made()) return;
            NewParents& g = new_parents[parent_list_number(list)];
            std::uint32_t& end = g.end[child.handle.index];
            if (unique && end > g.begin[child.handle.index] && g.parents[end - 1] == parent) return;
            g.parents[end++] = parent;
        },
        false);
    make_all_heap_lists(*this, std::make_index_sequence<kParentListCount>{});
}

void PlanWriter::allocate_lists() {
    found.resize(static_cast<std::uint32_t>(planned[1]));
    crowded.resize(static_cast<std::uint32_t>(planned[1]));
    if (touches_existing) linked.assign(planned[0], 0);
    wire_edges.resize(planned[2]);
    wire_flags.resize(planned[2]);
    for (std::uint32_t w = 0; w < planned[2]; ++w) {
        if (p.wire_given_[w] != WritePlan::kNoGiven) continue;  // its lists come with the plan
        const auto [b, e] = wire_range(w);
        wire_edges[w].resize(e - b);
        wire_flags[w].resize(e - b);
    }
    face_inner.resize(planned[3]);
    for (std::uint32_t f = 0; f < planned[3]; ++f) {
        const auto [b, e] = face_range(f);
        face_inner[f].resize(e - b - 1);
    }
    shell_faces.resize(planned[4]);
    for (std::uint32_t sh = 0; sh < planned[4]; ++sh) {
        const auto [b, e] = shell_range(sh);
        shell_faces[sh].resize(e - b);
    }
    cell_inner.resize(planned[5]);
    for (std::uint32_t c = 0; c < planned[5]; ++c) {
        const auto [b, e] = cell_range(c);
        cell_inner[c].resize(e - b - 1);
    }
    complex_cells.resize(planned[6]);
    for (std::uint32_t c = 0; c < planned[6]; ++c) {
        const auto [b, e] = complex_range(c);
        complex_cells[c].resize(e - b);
    }
    cluster_members.resize(planned[7]);
    for (std::uint32_t c = 0; c < planned[7]; ++c) {
        const auto [b, e] = cluster_range(c);
        cluster_members[c].resize(e - b);
    }
    out.vertices.resize(static_cast<std::uint32_t>(planned[0]));
    out.edges.resize(static_cast<std::uint32_t>(planned[1]));
    out.wires.resize(static_cast<std::uint32_t>(planned[2]));
    out.faces.resize(static_cast<std::uint32_t>(planned[3]));
    out.shells.resize(static_cast<std::uint32_t>(planned[4]));
    out.cells.resize(static_cast<std::uint32_t>(planned[5]));
    out.cell_complexes.resize(static_cast<std::uint32_t>(planned[6]));
    out.clusters.resize(static_cast<std::uint32_t>(planned[7]));
}

namespace {

template <TopologyKind Kind>
void make_room(PlanWriter& w) {
    const std::size_t n = w.planned[static_cast<unsigned>(Kind)];
    if (n == 0) return;
    auto& records = w.table<Kind>().records;
    const std::size_t from = records.size();
    records.reserve(from + n);
    // Mapped a step at a time, so that a stop is noticed between steps.
    constexpr std::size_t kStep = std::size_t{1} << 16;
    for (std::size_t i = 0; i < n; i += kStep) {
        interrupt::poll();
        records.prefault(from + i, from + std::min(n, i + kStep));
    }
}

template <TopologyKind Kind>
bool has_room(const PlanWriter& w) {
    const std::size_t n = w.planned[static_cast<unsigned>(Kind)];
    if (n == 0) return true;
    const auto& records = Tables::of<Kind>(std::as_const(w.s)).records;
    if (records.size() + n >= std::numeric_limits<std::uint32_t>::max())
        throw KernelError(std::string(kind_name(Kind)) + " table is full");
    return records.capacity() >= records.size() + n;
}

}  // namespace

void PlanWriter::make_all_room() {
    make_room<K::Vertex>(*this);
    make_room<K::Edge>(*this);
    make_room<K::Wire>(*this);
    make_room<K::Face>(*this);
    make_room<K::Shell>(*this);
    make_room<K::Cell>(*this);
    make_room<K::CellComplex>(*this);
    make_room<K::Cluster>(*this);
}

bool PlanWriter::all_have_room() const {
    return has_room<K::Vertex>(*this) && has_room<K::Edge>(*this) && has_room<K::Wire>(*this) &&
           has_room<K::Face>(*this) && has_room<K::Shell>(*this) && has_room<K::Cell>(*this) &&
           has_room<K::CellComplex>(*this) && has_room<K::Cluster>(*this);
}

}  // namespace vf::detail
