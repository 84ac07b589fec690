// The linking rule of the one writer (write_plan.h): the parent-list entries
// a plan's new records make, visited in the order they are made. Written once
// here; the writer counts, gathers, reserves and makes the entries through
// it. For the writer inside topology/ only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "topology/store_internal.h"
#include "topology/write_plan.h"

namespace vf::detail {

// The parent lists the rule extends, numbered.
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

// The number of the parent list a record member names.
template <class List>
constexpr unsigned parent_list_number(List) noexcept {
    if constexpr (std::is_same_v<List, decltype(&VertexRecord::edges)>) return kVertexEdges;
    else if constexpr (std::is_same_v<List, decltype(&EdgeRecord::wires)>) return kEdgeWires;
    else if constexpr (std::is_same_v<List, decltype(&EdgeRecord::faces)>) return kEdgeFaces;
    else if constexpr (std::is_same_v<List, decltype(&WireRecord::faces)>) return kWireFaces;
    else if constexpr (std::is_same_v<List, decltype(&FaceRecord::shells)>) return kFaceShells;
    else if constexpr (std::is_same_v<List, decltype(&FaceRecord::cells)>) return kFaceCells;
    else if constexpr (std::is_same_v<List, decltype(&ShellRecord::cells)>) return kShellCells;
    else {
        static_assert(std::is_same_v<List, decltype(&CellRecord::cell_complexes)>);
        return kCellComplexes;
    }
}

// The kind of record whose list a parent list is, and the kind of the records it lists.
inline constexpr TopologyKind kParentListOwner[kParentListCount] = {
    TopologyKind::Vertex, TopologyKind::Edge, TopologyKind::Edge,  TopologyKind::Wire,
    TopologyKind::Face,   TopologyKind::Face, TopologyKind::Shell, TopologyKind::Cell};
inline constexpr TopologyKind kParentListParent[kParentListCount] = {
    TopologyKind::Edge,  TopologyKind::Wire, TopologyKind::Face, TopologyKind::Face,
    TopologyKind::Shell, TopologyKind::Cell, TopologyKind::Cell, TopologyKind::CellComplex};

// A plan as the writer reads it: its counts, the ranges of its flat lists,
// the shared edges found in the store, and the linking rule.
struct PlanLinks {
    TopologyStore& s;
    WritePlan& p;
    RecordCounts planned{};  // the plan's counts, vertices first
    // Per planned edge: the existing edge found for it under the locks, or none (id 0).
    SmallVector<EdgeHandle, 1> found;

    PlanLinks(TopologyStore& store, WritePlan& plan) : s(store), p(plan) {
        for (unsigned k = 0; k < kKindCount; ++k) planned[k] = p.count(static_cast<TopologyKind>(k));
    }

    template <TopologyKind Kind>
    Table<Kind>& table() noexcept {
        return Tables::of<Kind>(s);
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
    bool is_found(std::uint32_t e) const noexcept { return found[e].id != 0; }

    // A planned edge found in the store stands for that existing edge.
    EdgeRef edge_ref(EdgeRef r) const noexcept {
        if (r.made() && is_found(r.handle.index)) return EdgeRef{found[r.handle.index]};
        return r;
    }

    // The edges of the plan's wire w, in order.
    template <class Visit>
    void for_each_wire_edge(std::uint32_t w, Visit&& visit) const {
        if (p.wire_given_[w] != WritePlan::kNoGiven) {
            // (A handle with identifier 0 is refused by the first pass, before the locks.)
            for (EdgeHandle e : p.given_wires_[p.wire_given_[w]].edges) visit(EdgeRef::existing(e));
            return;
        }
        const auto [b, end] = wire_range(w);
        for (std::uint32_t u = b; u < end; ++u) visit(edge_ref(p.ref<TopologyKind::Edge>(p.uses_[u].edge)));
    }

    // ---- the linking rule ----
    //
    // Visits every parent-list entry the plan's records make, kind by kind in
    // plan order (so that each list gets its entries in the order the records
    // are made): link(child, list, parent number, unique). No other record's
    // link to a child comes between two links of one record to it. With
    // `through_existing`, also the grandchildren reached through existing
    // children (the edges of an existing wire of a new face, the faces of an
    // existing shell of a new cell), which only a lock holder may read.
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
        const auto n = static_cast<std::uint32_t>(planned[static_cast<unsigned>(parent)]);
        switch (parent) {
            case TopologyKind::Edge:
                for (std::uint32_t e = 0; e < n; ++e) links_of_edge(e, link);
                break;
            case TopologyKind::Wire:
                for (std::uint32_t w = 0; w < n; ++w) links_of_wire(w, link);
                break;
            case TopologyKind::Face:
                for (std::uint32_t f = 0; f < n; ++f) links_of_face(f, link, through_existing);
                break;
            case TopologyKind::Shell:
                for (std::uint32_t sh = 0; sh < n; ++sh) links_of_shell(sh, link);
                break;
            case TopologyKind::Cell:
                for (std::uint32_t c = 0; c < n; ++c) links_of_cell(c, link, through_existing);
                break;
            case TopologyKind::CellComplex:
                for (std::uint32_t cc = 0; cc < n; ++cc) links_of_complex(cc, link);
                break;
            default: break;  // vertices and clusters link nothing
        }
    }

    // The entries one new record makes: an edge joins its vertices' lists
    // once; a wire its edges', per use; a face its wires', per use, and its
    // wires' edges', once; a shell its faces', per use; a cell its shells',
    // per use, and its shells' faces', once; a complex its cells', per use.
    template <class Link>
    void links_of_edge(std::uint32_t e, Link&& link) {
        if (is_found(e)) return;
        const auto& pe = p.edges_[e];
        link(p.ref<TopologyKind::Vertex>(pe.start), &VertexRecord::edges, e, true);
        link(p.ref<TopologyKind::Vertex>(pe.end), &VertexRecord::edges, e, true);
    }
    template <class Link>
    void links_of_wire(std::uint32_t w, Link&& link) {
        for_each_wire_edge(w, [&](EdgeRef e) { link(e, &EdgeRecord::wires, w, false); });
    }
    template <class Link>
    void links_of_face(std::uint32_t f, Link&& link, bool through_existing) {
        const auto [b, end] = face_range(f);
        for (std::uint32_t i = b; i < end; ++i) link(p.ref<TopologyKind::Wire>(p.face_wires_[i]), &WireRecord::faces, f, false);
        for (std::uint32_t i = b; i < end; ++i) {
            const WireRef w = p.ref<TopologyKind::Wire>(p.face_wires_[i]);
            if (w.made()) {
                for_each_wire_edge(w.handle.index, [&](EdgeRef e) { link(e, &EdgeRecord::faces, f, true); });
            } else if (through_existing) {
                for (EdgeHandle edge : table<TopologyKind::Wire>().records[w.handle.index].edges)
                    link(EdgeRef{edge}, &EdgeRecord::faces, f, true);
            }
        }
    }
    template <class Link>
    void links_of_shell(std::uint32_t sh, Link&& link) {
        const auto [b, end] = shell_range(sh);
        for (std::uint32_t i = b; i < end; ++i) link(p.ref<TopologyKind::Face>(p.shell_faces_[i]), &FaceRecord::shells, sh, false);
    }
    template <class Link>
    void links_of_cell(std::uint32_t c, Link&& link, bool through_existing) {
        const auto [b, end] = cell_range(c);
        for (std::uint32_t i = b; i < end; ++i) link(p.ref<TopologyKind::Shell>(p.cell_shells_[i]), &ShellRecord::cells, c, false);
        for (std::uint32_t i = b; i < end; ++i) {
            const ShellRef sh = p.ref<TopologyKind::Shell>(p.cell_shells_[i]);
            if (sh.made()) {
                const auto [fb, fe] = shell_range(sh.handle.index);
                for (std::uint32_t k = fb; k < fe; ++k) link(p.ref<TopologyKind::Face>(p.shell_faces_[k]), &FaceRecord::cells, c, true);
            } else if (through_existing) {
                for (FaceHandle face : table<TopologyKind::Shell>().records[sh.handle.index].faces)
                    link(FaceRef{face}, &FaceRecord::cells, c, true);
            }
        }
    }
    template <class Link>
    void links_of_complex(std::uint32_t cc, Link&& link) {
        const auto [b, end] = complex_range(cc);
        for (std::uint32_t i = b; i < end; ++i) link(p.ref<TopologyKind::Cell>(p.complex_cells_[i]), &CellRecord::cell_complexes, cc, false);
    }
};

}  // namespace vf::detail
