// Everything the writer allocates before it takes a lock: the parent lists
// of the new records, gathered in full (every parent of a new record is a
// record of the plan), with heap room for the long ones; the records' own
// lists; the handles handed back; and room in the tables, mapped ahead.
#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <string>

#include "topology/plan_writer.h"
#include "utilities/interrupt.h"
#include "utilities/parallel.h"

namespace vf::detail {

using K = TopologyKind;

namespace {

// Plans with at least this many records prepare their lists on the pool.
constexpr std::size_t kPreparedOnThePool = 4096;
// Wires whose own lists are allocated per piece of work on the pool.
constexpr std::uint32_t kWiresPerPiece = 2048;

// Heap room for the records of `gathered` whose parents outgrow the inline
// room, with `more` sorted by record.
template <class List>
void make_heap_lists_of(HeapLists<List>& heap, NewParents& gathered) {
    if (gathered.more.empty()) return;
    std::stable_sort(gathered.more.begin(), gathered.more.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::uint32_t i = 0; i < gathered.more.size();) {
        interrupt::poll_every(heap.lists.size());
        const std::uint32_t n = gathered.more[i].first;
        heap.lists.push_back({n, i, List{}});
        heap.lists.back().list.reserve(gathered.count[n]);
        while (i < gathered.more.size() && gathered.more[i].first == n) ++i;
    }
}

template <std::size_t... I>
void make_all_heap_lists(PlanWriter& w, std::index_sequence<I...>) {
    (make_heap_lists_of(std::get<I>(w.heap_lists), w.new_parents[I]), ...);
}

}  // namespace

void PlanWriter::prepare_lists() {
    found.resize(static_cast<std::uint32_t>(planned[1]));
    crowded.resize(static_cast<std::uint32_t>(planned[1]));
    linked.resize(planned[0]);
    wire_edges.resize(planned[2]);
    wire_flags.resize(planned[2]);
    // Pieces of work that fill different lists: the parents gathered kind by
    // kind (the links of different kinds extend different lists), the
    // records' own lists, the handles handed back, the crowding of edges.
    constexpr TopologyKind kLinking[] = {TopologyKind::Edge,  TopologyKind::Wire, TopologyKind::Face,
                                         TopologyKind::Shell, TopologyKind::Cell, TopologyKind::CellComplex};
    constexpr std::size_t kGathers = std::size(kLinking), kOthers = 3;
    const auto wires = static_cast<std::uint32_t>(planned[2]);
    const std::size_t wire_pieces = (wires + kWiresPerPiece - 1) / kWiresPerPiece;
    auto piece = [&](std::size_t k) {
        if (k < kGathers) return gather_new_parents(kLinking[k]);
        switch (k - kGathers) {
            case 0: return allocate_lists();
            case 1: return allocate_handed_back();
            case 2:
                if (!touches_existing) mark_crowded_new();  // the store takes no part
                return;
            default: {
                const auto from = static_cast<std::uint32_t>((k - kGathers - kOthers) * kWiresPerPiece);
                return allocate_wire_lists(from, std::min(wires, from + kWiresPerPiece));
            }
        }
    };
    const std::size_t pieces = kGathers + kOthers + wire_pieces;
    std::size_t total = 0;
    for (std::size_t n : planned) total += n;
    if (total >= kPreparedOnThePool) {
        parallel::for_each_item(pieces, piece);
    } else {
        for (std::size_t k = 0; k < pieces; ++k) piece(k);
    }
    make_all_heap_lists(*this, std::make_index_sequence<kParentListCount>{});
}

namespace {

// Room for the parents of a list the plan extends: one the plan makes
// records of both its owner's kind and its parents' for.
template <std::size_t I>
void size_new_parents(PlanWriter& w) {
    const std::size_t owners = w.planned[static_cast<unsigned>(kParentListOwner[I])];
    if (owners == 0 || w.planned[static_cast<unsigned>(kParentListParent[I])] == 0) return;
    NewParents& g = w.new_parents[I];
    g.room = std::tuple_element_t<I, decltype(w.heap_lists)>::List::kInlineRoom;
    g.first.resize(owners * g.room);
    g.count.assign(owners, 0);
}

template <std::size_t... I>
void size_new_parents_of(PlanWriter& w, TopologyKind parent, std::index_sequence<I...>) {
    ((kParentListParent[I] == parent ? size_new_parents<I>(w) : void()), ...);
}

}  // namespace

void PlanWriter::gather_new_parents(TopologyKind parent) {
    // Only new children get parents gathered: with none, the links need no walk
    // (an edge between existing vertices, a face over an existing wire).
    bool new_children = false;
    for (unsigned i = 0; i < kParentListCount; ++i)
        new_children = new_children ||
                       (kParentListParent[i] == parent && planned[static_cast<unsigned>(kParentListOwner[i])] > 0);
    if (!new_children) return;
    size_new_parents_of(*this, parent, std::make_index_sequence<kParentListCount>{});
    std::size_t step = 0;
    for_each_link_of(
        parent,
        [&](auto child, auto list, std::uint32_t n, bool unique) {
            interrupt::poll_every(step++);
            if (child.made()) new_parents[parent_list_number(list)].add(child.handle.index, n, unique);
        },
        false);
}

void PlanWriter::allocate_wire_lists(std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t w = from; w < to; ++w) {
        interrupt::poll_every<6>(w);
        if (p.wire_given_[w] != WritePlan::kNoGiven) continue;  // its lists come with the plan
        const auto [b, e] = wire_range(w);
        wire_edges[w].resize(e - b);
        wire_flags[w].resize(e - b);
    }
}

void PlanWriter::allocate_lists() {
    face_inner.resize(planned[3]);
    for (std::uint32_t f = 0; f < planned[3]; ++f) {
        interrupt::poll_every(f);
        const auto [b, e] = face_range(f);
        face_inner[f].resize(e - b - 1);
    }
    shell_faces.resize(planned[4]);
    for (std::uint32_t sh = 0; sh < planned[4]; ++sh) {
        interrupt::poll_every(sh);
        const auto [b, e] = shell_range(sh);
        shell_faces[sh].resize(e - b);
    }
    cell_inner.resize(planned[5]);
    for (std::uint32_t c = 0; c < planned[5]; ++c) {
        interrupt::poll_every(c);
        const auto [b, e] = cell_range(c);
        cell_inner[c].resize(e - b - 1);
    }
    complex_cells.resize(planned[6]);
    for (std::uint32_t c = 0; c < planned[6]; ++c) {
        interrupt::poll_every(c);
        const auto [b, e] = complex_range(c);
        complex_cells[c].resize(e - b);
    }
    cluster_members.resize(planned[7]);
    for (std::uint32_t c = 0; c < planned[7]; ++c) {
        interrupt::poll_every(c);
        const auto [b, e] = cluster_range(c);
        cluster_members[c].resize(e - b);
    }
}

void PlanWriter::allocate_handed_back() {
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
