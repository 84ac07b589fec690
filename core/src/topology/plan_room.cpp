// Everything the plan writer allocates before it takes a lock: the parent
// lists of the new records, gathered in full (every parent of a new record is
// a record of the plan), with heap room for the long ones; the records' own
// lists; the handles handed back; and room in the tables, mapped ahead.
#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <string>
#include <type_traits>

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
        const std::uint32_t n = gathered.more[i].first;
        interrupt::poll_every(heap.lists.size());
        heap.lists.push_back({n, i, List{}});
        heap.lists.back().list.reserve(gathered.count[n]);
        while (i < gathered.more.size() && gathered.more[i].first == n) ++i;
    }
}

template <std::size_t... L>
void make_all_heap_lists(Prepared& prepared, std::index_sequence<L...>) {
    (make_heap_lists_of(std::get<L>(prepared.heap), prepared.parents[L]), ...);
}

// Room for the parents of list L, when the plan makes records of both its
// owner's kind and its parents' kind.
template <std::size_t L>
void size_new_parents(Prepared& prepared, const RecordCounts& planned) {
    const std::size_t owners = planned[static_cast<unsigned>(kParentLists[L].owner)];
    if (owners == 0 || planned[static_cast<unsigned>(kParentLists[L].parent)] == 0) return;
    NewParents& g = prepared.parents[L];
    g.room = std::tuple_element_t<L, ParentHeapLists>::List::kInlineRoom;
    g.first.resize(owners * g.room);
    g.count.assign(owners, 0);
}

template <std::size_t... L>
void size_all_new_parents(Prepared& prepared, const RecordCounts& planned, std::index_sequence<L...>) {
    (size_new_parents<L>(prepared, planned), ...);
}

}  // namespace

Prepared::~Prepared() {
    auto release = [](auto& lists) {
        parallel::for_each_piece_unstoppable(lists.size(), kWiresPerPiece, [&](std::size_t b, std::size_t e) {
            for (std::size_t i = b; i < e; ++i) std::remove_cvref_t<decltype(lists[i])>().swap(lists[i]);
        });
    };
    release(wire_edges);
    release(wire_flags);
}

Prepared PlanWriter::prepare() {
    const RecordCounts& planned = plan_.planned;
    Prepared prepared;
    // What the write gives up again when it ends (the parents gathered, the
    // lists of lists, the handles handed back) is allocated here, on the
    // calling thread: the pool's threads would each take it from their own
    // heap, where the records' lists made since have cut up the room the last
    // write gave back, and map fresh pages for it at every write.
    prepared.crowded.resize(static_cast<std::uint32_t>(planned[1]));
    prepared.wire_edges.resize(planned[2]);
    prepared.wire_flags.resize(planned[2]);
    prepared.face_inner.resize(planned[3]);
    prepared.shell_faces.resize(planned[4]);
    prepared.cell_inner.resize(planned[5]);
    prepared.complex_cells.resize(planned[6]);
    prepared.cluster_members.resize(planned[7]);
    size_all_new_parents(prepared, planned, std::make_index_sequence<kParentListCount>{});
    allocate_handed_back(prepared.out);
    // Pieces of work that fill different lists: the parents gathered kind by
    // kind (the links of different kinds extend different lists), and the
    // lists the new records keep.
    constexpr TopologyKind kLinking[] = {TopologyKind::Edge,  TopologyKind::Wire, TopologyKind::Face,
                                         TopologyKind::Shell, TopologyKind::Cell, TopologyKind::CellComplex};
    constexpr std::size_t kGathers = std::size(kLinking), kOthers = 1;
    const auto wires = static_cast<std::uint32_t>(planned[2]);
    const std::size_t wire_pieces = (wires + kWiresPerPiece - 1) / kWiresPerPiece;
    auto piece = [&](std::size_t k) {
        if (k < kGathers) return gather_new_parents(kLinking[k], prepared);
        if (k == kGathers) return allocate_lists(prepared);
        const auto from = static_cast<std::uint32_t>((k - kGathers - kOthers) * kWiresPerPiece);
        allocate_wire_lists(prepared, from, std::min(wires, from + kWiresPerPiece));
    };
    const std::size_t pieces = kGathers + kOthers + wire_pieces;
    std::size_t total = 0;
    for (std::size_t n : planned) total += n;
    if (total >= kPreparedOnThePool) {
        parallel::for_each_item(pieces, piece);
    } else {
        for (std::size_t k = 0; k < pieces; ++k) piece(k);
    }
    make_all_heap_lists(prepared, std::make_index_sequence<kParentListCount>{});
    return prepared;
}

void PlanWriter::gather_new_parents(TopologyKind parent, Prepared& prepared) {
    // Only new children get parents gathered: with none, the links need no walk
    // (an edge between existing vertices, a face over an existing wire).
    bool new_children = false;
    for (const ParentListRule& l : kParentLists)
        new_children = new_children || (l.parent == parent && plan_.planned[static_cast<unsigned>(l.owner)] > 0);
    if (!new_children) return;
    std::size_t step = 0;
    plan_.for_each_link_of(
        parent,
        [&](auto child, auto list, std::uint32_t n) {
            constexpr unsigned L = decltype(list)::value;
            interrupt::poll_every(step++);
            if (!child.made()) return;
            NewParents& g = prepared.parents[L];
            const std::uint32_t listed = g.count[child.handle.index];
            const bool added = g.add(child.handle.index, n, kParentLists[L].once);
            if constexpr (L == kVertexEdges)
                if (added && plan_.decides_crowding(n, child)) prepared.crowded[n] = files_crowded(listed);
        },
        false);
}

void PlanWriter::allocate_wire_lists(Prepared& prepared, std::uint32_t from, std::uint32_t to) const {
    for (std::uint32_t w = from; w < to; ++w) {
        interrupt::poll_every<6>(w);
        const auto [b, e] = plan_.wire_range(w);
        prepared.wire_edges[w].resize(e - b);
        prepared.wire_flags[w].resize(e - b);
    }
}

void PlanWriter::allocate_lists(Prepared& prepared) const {
    const RecordCounts& planned = plan_.planned;
    // Each list of lists (sized by prepare()) gets one list per record of its
    // kind, of `size(n)` entries.
    auto lists = [](auto& of, std::size_t count, auto size) {
        for (std::uint32_t n = 0; n < count; ++n) {
            interrupt::poll_every(n);
            of[n].resize(size(n));
        }
    };
    auto inner = [](auto range) { return [range](std::uint32_t n) { return range(n).second - range(n).first - 1; }; };
    auto all = [](auto range) { return [range](std::uint32_t n) { return range(n).second - range(n).first; }; };
    lists(prepared.face_inner, planned[3], inner([&](std::uint32_t n) { return plan_.face_range(n); }));
    lists(prepared.shell_faces, planned[4], all([&](std::uint32_t n) { return plan_.shell_range(n); }));
    lists(prepared.cell_inner, planned[5], inner([&](std::uint32_t n) { return plan_.cell_range(n); }));
    lists(prepared.complex_cells, planned[6], all([&](std::uint32_t n) { return plan_.complex_range(n); }));
    lists(prepared.cluster_members, planned[7], all([&](std::uint32_t n) { return plan_.cluster_range(n); }));
}

void PlanWriter::allocate_handed_back(Written& out) const {
    const RecordCounts& planned = plan_.planned;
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
void make_room_of(TopologyStore& s, std::size_t n) {
    if (n == 0) return;
    auto& records = Tables::of<Kind>(s).records;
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
bool has_room_of(const TopologyStore& s, std::size_t n) {
    if (n == 0) return true;
    const auto& records = Tables::of<Kind>(s).records;
    if (records.size() + n >= std::numeric_limits<std::uint32_t>::max())
        throw KernelError(std::string(kind_name(Kind)) + " table is full");
    return records.capacity() >= records.size() + n;
}

template <std::size_t... Kind>
void make_room_of_all(TopologyStore& s, const RecordCounts& planned, std::index_sequence<Kind...>) {
    (make_room_of<static_cast<TopologyKind>(Kind)>(s, planned[Kind]), ...);
}

template <std::size_t... Kind>
bool has_room_of_all(const TopologyStore& s, const RecordCounts& planned, std::index_sequence<Kind...>) {
    return (has_room_of<static_cast<TopologyKind>(Kind)>(s, planned[Kind]) && ...);
}

}  // namespace

void PlanWriter::make_room() { make_room_of_all(plan_.s, plan_.planned, std::make_index_sequence<kKindCount>{}); }

bool PlanWriter::has_room() const {
    return has_room_of_all(std::as_const(plan_.s), plan_.planned, std::make_index_sequence<kKindCount>{});
}

}  // namespace vf::detail
