// The linking rule of the store: the parent-list entries a new record makes,
// written once here as a table of the parent lists and one walk over a new
// record's children that the table drives. The writers make the entries
// through it (the plan writer, plan_writer.h, and direct writes,
// direct_write.h), roll back removes them through it, and the tables a
// writer holds follow from it. For the code inside topology/ only.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "topology/store_internal.h"
#include "topology/write_plan.h"

namespace vf::detail {

// The parent lists, numbered.
enum ParentList : unsigned {
    kVertexEdges,
    kEdgeWires,
    kEdgeFaces,
    kWireFaces,
    kFaceShells,
    kFaceCells,
    kShellCells,
    kCellComplexes,
    kParentListCount
};

// A parent list: the kind whose records hold it, the kind of the records it
// lists, whether a parent is listed once (else once per use), and whether
// the parent reaches the list's owners through its children (a face its
// wires' edges, a cell its shells' faces) rather than naming them itself.
struct ParentListRule {
    TopologyKind owner;
    TopologyKind parent;
    bool once;
    bool through_children;
};

inline constexpr ParentListRule kParentLists[kParentListCount] = {
    {TopologyKind::Vertex, TopologyKind::Edge, true, false},   // an edge in its ends' lists
    {TopologyKind::Edge, TopologyKind::Wire, false, false},    // a wire in its edges'
    {TopologyKind::Edge, TopologyKind::Face, true, true},      // a face in its wires' edges'
    {TopologyKind::Wire, TopologyKind::Face, false, false},    // a face in its wires'
    {TopologyKind::Face, TopologyKind::Shell, false, false},   // a shell in its faces'
    {TopologyKind::Face, TopologyKind::Cell, true, true},      // a cell in its shells' faces'
    {TopologyKind::Shell, TopologyKind::Cell, false, false},   // a cell in its shells'
    {TopologyKind::Cell, TopologyKind::CellComplex, false, false},  // a complex in its cells'
};

// A parent list's number as a type, so that a walk's visitor knows the list
// at compile time.
template <unsigned L>
using ListNumber = std::integral_constant<unsigned, L>;

// The record member that holds list L.
template <unsigned L>
constexpr auto list_member() noexcept {
    if constexpr (L == kVertexEdges) return &VertexRecord::edges;
    else if constexpr (L == kEdgeWires) return &EdgeRecord::wires;
    else if constexpr (L == kEdgeFaces) return &EdgeRecord::faces;
    else if constexpr (L == kWireFaces) return &WireRecord::faces;
    else if constexpr (L == kFaceShells) return &FaceRecord::shells;
    else if constexpr (L == kFaceCells) return &FaceRecord::cells;
    else if constexpr (L == kShellCells) return &ShellRecord::cells;
    else {
        static_assert(L == kCellComplexes);
        return &CellRecord::cell_complexes;
    }
}

// The list a record of kind `parent` joins in its children's records
// (through = false) or in its children's children's (through = true);
// kParentListCount when it joins none.
constexpr unsigned list_joined(TopologyKind parent, bool through) noexcept {
    for (unsigned l = 0; l < kParentListCount; ++l)
        if (kParentLists[l].parent == parent && kParentLists[l].through_children == through) return l;
    return kParentListCount;
}

// The tables a writer of records of the kinds in `made` changes: theirs, and
// those of the records whose parent lists they join.
constexpr KindSet tables_changed(KindSet made) noexcept {
    unsigned out = made;
    for (const ParentListRule& l : kParentLists)
        if (made & kind_bit(l.parent)) out |= kind_bit(l.owner);
    return static_cast<KindSet>(out);
}

// The entries one new record of kind Parent makes, in the order they are
// made: link(child, ListNumber<L>{}) for each of its children in the record's
// order (an edge's start, then its end), then, for a face or a cell, for each
// child's own children in order. children(visit) visits the record's
// children; grandchildren(child, visit) a child's children. A list with
// `once` gets a parent at most once: the visitor appends unless it is there.
template <TopologyKind Parent, class Children, class Grandchildren, class Link>
void for_each_link(Children&& children, Grandchildren&& grandchildren, Link&& link) {
    constexpr unsigned direct = list_joined(Parent, false), through = list_joined(Parent, true);
    if constexpr (direct < kParentListCount) {
        children([&](auto child) { link(child, ListNumber<direct>{}); });
        if constexpr (through < kParentListCount)
            children([&](auto child) { grandchildren(child, [&](auto g) { link(g, ListNumber<through>{}); }); });
    }
}

// ---- the children of a record in the store ----

template <class Visit>
void for_each_child(const VertexRecord&, Visit&&) {}
template <class Visit>
void for_each_child(const EdgeRecord& r, Visit&& visit) {
    visit(r.start);
    visit(r.end);
}
template <class Visit>
void for_each_child(const WireRecord& r, Visit&& visit) {
    for (EdgeHandle e : r.edges) visit(e);
}
template <class Visit>
void for_each_child(const FaceRecord& r, Visit&& visit) {
    visit(r.outer_wire);
    for (WireHandle w : r.inner_wires) visit(w);
}
template <class Visit>
void for_each_child(const ShellRecord& r, Visit&& visit) {
    for (FaceHandle f : r.faces) visit(f);
}
template <class Visit>
void for_each_child(const CellRecord& r, Visit&& visit) {
    visit(r.outer_shell);
    for (ShellHandle sh : r.inner_shells) visit(sh);
}
template <class Visit>
void for_each_child(const CellComplexRecord& r, Visit&& visit) {
    for (CellHandle c : r.cells) visit(c);
}
template <class Visit>
void for_each_child(const ClusterRecord&, Visit&&) {}  // members are linked into nothing

// The entries of record `r` of kind K in the store (its children's children
// read from the store; one whose handle names no record has none).
template <TopologyKind K, class Link>
void for_each_link_of(const TopologyStore& s, const Record<K>& r, Link&& link) {
    for_each_link<K>([&](auto visit) { for_each_child(r, visit); },
                     [&](auto child, auto visit) {
                         const auto& table = Tables::of<decltype(child)::kind>(s);
                         if (table.holds(child)) for_each_child(table.records[child.index], visit);
                     },
                     link);
}

// Whether a new edge made for sharing goes to the crowded-edge map: when its
// lower-numbered vertex lists kShareScan edges or more before it is linked,
// past the places a lookup scans.
constexpr bool files_crowded(std::size_t lower_listed) noexcept { return lower_listed >= TopologyStore::kShareScan; }

// ---- the records of a plan ----

// A plan as the writers read it: its counts, the ranges of its flat lists,
// and the linking rule over its records.
struct PlanLinks {
    TopologyStore& s;
    WritePlan& p;
    RecordCounts planned{};  // the plan's counts, vertices first
    // Per planned edge: the existing edge found for it under the locks, or none (id 0).
    SmallVector<EdgeHandle, 1> found;

    PlanLinks(TopologyStore& store, WritePlan& plan) : s(store), p(plan) {
        for (unsigned k = 0; k < kKindCount; ++k) planned[k] = p.count(static_cast<TopologyKind>(k));
    }

    // Whether some record of the plan names an existing record.
    bool names_existing() const noexcept {
        if (!p.existing_vertices_.empty() || !p.existing_edges_.empty() || !p.existing_wires_.empty() ||
            !p.existing_faces_.empty() || !p.existing_shells_.empty() || !p.existing_cells_.empty())
            return true;
        return member_kinds() != 0;
    }
    // The kinds of the existing records the plan's clusters hold.
    KindSet member_kinds() const noexcept {
        unsigned kinds = 0;
        for (const MemberRef& m : p.members_)
            if (!m.made()) kinds |= kind_bit(m.handle.kind);
        return static_cast<KindSet>(kinds);
    }

    // ---- ranges of the flat lists ----
    using Range = std::pair<std::uint32_t, std::uint32_t>;
    template <class Ends>
    static Range range(const Ends& end, std::uint32_t i) noexcept {
        return {i == 0 ? 0 : end[i - 1], end[i]};
    }
    Range wire_range(std::uint32_t w) const noexcept { return range(p.wire_end_, w); }
    Range face_range(std::uint32_t f) const noexcept { return range(p.face_end_, f); }
    Range shell_range(std::uint32_t sh) const noexcept { return range(p.shell_end_, sh); }
    Range cell_range(std::uint32_t c) const noexcept { return range(p.cell_end_, c); }
    Range complex_range(std::uint32_t cc) const noexcept { return range(p.complex_end_, cc); }
    Range cluster_range(std::uint32_t cl) const noexcept { return range(p.cluster_end_, cl); }

    // A planned edge that turned out to exist already.
    bool is_found(std::uint32_t e) const noexcept { return e < found.size() && found[e].id != 0; }

    // Planned edges found in the store, which are not made.
    std::size_t found_count() const noexcept {
        std::size_t n = 0;
        for (const EdgeHandle& e : found) n += e.id != 0;
        return n;
    }
    // The records the plan makes.
    std::size_t records_made() const noexcept { return p.records() - found_count(); }

    // A planned edge found in the store stands for that existing edge.
    EdgeRef edge_ref(EdgeRef r) const noexcept {
        if (r.made() && is_found(r.handle.index)) return EdgeRef{found[r.handle.index]};
        return r;
    }

    // Whether the link of planned edge e into vertex v's list decides the
    // edge's crowding: an edge made for sharing, and v the vertex whose list
    // a lookup of the pair scans (the lower-numbered; new vertices are
    // numbered above every existing one).
    bool decides_crowding(std::uint32_t e, VertexRef v) const noexcept {
        const auto& pe = p.edges_[e];
        if (!pe.shared) return false;
        const VertexRef a = p.ref<TopologyKind::Vertex>(pe.start), b = p.ref<TopologyKind::Vertex>(pe.end);
        const VertexRef lower = a.made() != b.made() ? (a.made() ? b : a) : a.handle.index <= b.handle.index ? a : b;
        return v == lower;
    }

    // The children the plan's record n of kind K names, in order.
    template <TopologyKind K, class Visit>
    void for_each_child_of(std::uint32_t n, Visit&& visit) const {
        using TK = TopologyKind;
        auto list = [&](Range r, const auto& codes, auto kind) {
            for (std::uint32_t i = r.first; i < r.second; ++i) visit(p.ref<decltype(kind)::value>(codes[i]));
        };
        if constexpr (K == TK::Edge) {
            visit(p.ref<TK::Vertex>(p.edges_[n].start));
            visit(p.ref<TK::Vertex>(p.edges_[n].end));
        } else if constexpr (K == TK::Wire) {
            const auto [b, end] = wire_range(n);
            for (std::uint32_t u = b; u < end; ++u) visit(edge_ref(p.ref<TK::Edge>(p.uses_[u].edge)));
        } else if constexpr (K == TK::Face) {
            list(face_range(n), p.face_wires_, std::integral_constant<TK, TK::Wire>{});
        } else if constexpr (K == TK::Shell) {
            list(shell_range(n), p.shell_faces_, std::integral_constant<TK, TK::Face>{});
        } else if constexpr (K == TK::Cell) {
            list(cell_range(n), p.cell_shells_, std::integral_constant<TK, TK::Shell>{});
        } else if constexpr (K == TK::CellComplex) {
            list(complex_range(n), p.complex_cells_, std::integral_constant<TK, TK::Cell>{});
        }
    }

    // ---- the linking rule over the plan ----
    //
    // Visits every parent-list entry the plan's records make, kind by kind in
    // plan order (so that each list gets its entries in the order the records
    // are made): link(child, ListNumber<L>{}, parent's plan number). No other
    // record's link to a child comes between two links of one record to it.
    // With `through_existing`, also the grandchildren reached through
    // existing children (the edges of an existing wire of a new face, the
    // faces of an existing shell of a new cell), which only a lock holder may
    // read.
    template <class Link>
    void for_each_link(Link&& link, bool through_existing) {
        for_each_link_of(TopologyKind::Edge, link, through_existing);
        for_each_link_above_edges(link, through_existing);
    }

    // for_each_link without the edges' links to their vertices.
    template <class Link>
    void for_each_link_above_edges(Link&& link, bool through_existing) {
        for (TopologyKind parent : {TopologyKind::Wire, TopologyKind::Face, TopologyKind::Shell, TopologyKind::Cell,
                                    TopologyKind::CellComplex})
            for_each_link_of(parent, link, through_existing);
    }

    // The links the plan's records of one kind make, in plan order. The
    // links of different kinds extend different lists.
    template <class Link>
    void for_each_link_of(TopologyKind parent, Link&& link, bool through_existing) {
        switch (parent) {
            case TopologyKind::Edge: return links_of_kind<TopologyKind::Edge>(link, through_existing);
            case TopologyKind::Wire: return links_of_kind<TopologyKind::Wire>(link, through_existing);
            case TopologyKind::Face: return links_of_kind<TopologyKind::Face>(link, through_existing);
            case TopologyKind::Shell: return links_of_kind<TopologyKind::Shell>(link, through_existing);
            case TopologyKind::Cell: return links_of_kind<TopologyKind::Cell>(link, through_existing);
            case TopologyKind::CellComplex: return links_of_kind<TopologyKind::CellComplex>(link, through_existing);
            default: return;  // vertices and clusters link nothing
        }
    }

    template <TopologyKind K, class Link>
    void links_of_kind(Link&& link, bool through_existing) {
        const auto n = static_cast<std::uint32_t>(planned[static_cast<unsigned>(K)]);
        for (std::uint32_t i = 0; i < n; ++i) links_of<K>(i, link, through_existing);
    }

    // The entries the plan's record n of kind K makes (none for a planned
    // edge found in the store: it is not made).
    template <TopologyKind K, class Link>
    void links_of(std::uint32_t n, Link&& link, bool through_existing) {
        if (K == TopologyKind::Edge && is_found(n)) return;
        detail::for_each_link<K>([&](auto visit) { for_each_child_of<K>(n, visit); },
                                 [&](auto child, auto visit) { for_each_grandchild(child, visit, through_existing); },
                                 [&](auto child, auto list) { link(child, list, n); });
    }

    // A wire's edges, a shell's faces: from the plan for a new one, from the
    // store for an existing one (with `through_existing`).
    template <class Ref, class Visit>
    void for_each_grandchild(Ref child, Visit&& visit, bool through_existing) const {
        if (child.made()) {
            for_each_child_of<Ref::kind>(child.handle.index, visit);
        } else if (through_existing) {
            for_each_child(Tables::of<Ref::kind>(s).records[child.handle.index],
                           [&](auto g) { visit(PlanRef<decltype(g)::kind>{g}); });
        }
    }
};

}  // namespace vf::detail
