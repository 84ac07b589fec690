#include "topology/face_batch.h"

#include <limits>
#include <optional>
#include <string>

#include "topology/shell_sides.h"
#include "topology/store_internal.h"
#include "topology/views.h"
#include "topology/walks.h"
#include "topology/wire.h"
#include "topology/write_plan.h"
#include "utilities/interrupt.h"
#include "utilities/late_release.h"
#include "utilities/parallel.h"

namespace vf::FaceBatch {
namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// The batch as one plan, with per ring side (in walk order) the plan number
// of its edge and per new point its plan number (kNone when unused).
struct Planned {
    WritePlan plan;
    std::vector<std::uint32_t> side_edges;
    std::vector<std::uint32_t> made_as;
};

// Fills `out`, which the caller holds: a stop in the middle leaves the
// freeing of its lists, and of the edge index, to the releasing thread.
void plan_faces(Plan& p, Planned& out) {
    const auto existing = static_cast<std::uint32_t>(p.existing.size());
    const std::size_t rings = p.ring_end.size(), faces = p.face_end.size();
    for (std::size_t r = 0, begin = 0; r < rings; begin = p.ring_end[r++]) {
        if (p.ring_end[r] < begin || p.ring_end[r] > p.walk.size()) throw KernelError("face batch: rings out of order");
        if (p.ring_end[r] - begin < 2) throw KernelError("Wire requires at least 2 vertices");
    }
    for (std::size_t f = 0, r = 0; f < faces; r = p.face_end[f++])
        if (p.face_end[f] <= r || p.face_end[f] > rings) throw KernelError("face batch: a face without its outer ring");
    WritePlan& plan = out.plan;
    plan.reserve({p.new_points.size(), p.walk.size(), rings, faces, 0, 0, 0, 0}, p.walk.size());
    out.side_edges.reserve(p.walk.size());
    // New vertices first, numbered in the order of their first use.
    out.made_as.assign(p.new_points.size(), kNone);
    std::uint32_t made = 0;
    for (std::uint32_t v : p.walk) {
        if (v < existing) continue;
        if (v - existing >= p.new_points.size()) throw KernelError("face batch: a corner names no vertex");
        std::uint32_t& n = out.made_as[v - existing];
        if (n == kNone) {
            n = made++;
            plan.vertex(p.new_points[v - existing]);
        }
    }
    auto vertex = [&](std::uint32_t v) {
        return v < existing ? VertexRef::existing(p.existing[v]) : VertexRef::planned(out.made_as[v - existing]);
    };
    // Each ring as Wire::by_vertices makes it (the ring rule), over edges
    // shared with every edge made for sharing between the same two vertices.
    const ReleasedAfterStop<SharedEdges> shared(p.walk.size());
    std::vector<EdgeUse> uses;
    std::vector<WireRef> wires;
    for (std::size_t f = 0, r = 0, begin = 0; f < faces; ++f) {
        interrupt::poll_every<8>(f);
        wires.clear();
        for (; r < p.face_end[f]; begin = p.ring_end[r++]) {
            const std::size_t n = p.ring_end[r] - begin;
            uses.clear();
            Wire::for_each_ring_edge(n, true, [&](std::size_t i, std::size_t j) {
                uses.push_back(shared->use(plan, vertex(p.walk[begin + i]), vertex(p.walk[begin + j])));
                out.side_edges.push_back(uses.back().edge.handle.index);
            });
            wires.push_back(plan.wire(uses, Wire::ring_edges(n, true).closed));
        }
        Dictionary dictionary;
        if (f < p.dictionaries.size()) dictionary.swap(p.dictionaries[f]);
        plan.face(wires.front(), std::span(wires).subspan(1), std::move(dictionary));
    }
}

// Whether each shell of `cell` is closed once written, by the closed test
// of ShellSides over its faces' passes: a kept face's as stored, a new
// face's from its rings. What the write will make is numbered above every
// record there is now; a side between two existing vertices is the edge
// made for sharing between them if there is one, as the write finds it.
std::vector<std::uint8_t> shells_closed(const TopologyStore& s, const Plan& p, const Planned& planned,
                                        const CellShells& cell) {
    using K = TopologyKind;
    using View = ReadView<K::Face, K::Wire, K::Edge, K::Vertex>;
    const auto existing = static_cast<std::uint32_t>(p.existing.size());
    std::size_t vertex_base = 0, edge_base = 0;
    {
        const View view(s);
        vertex_base = view.count<K::Vertex>(), edge_base = view.count<K::Edge>();
        if (vertex_base + p.new_points.size() > kNone || edge_base + planned.side_edges.size() > kNone)
            throw KernelError("face batch: too many records");
        for (VertexHandle v : p.existing) view.at(v);  // before any pair's edge is looked up
    }
    auto vertex = [&](std::uint32_t v) {
        return v < existing ? p.existing[v].index : static_cast<std::uint32_t>(vertex_base + planned.made_as[v - existing]);
    };
    // Where each new face's rings and sides begin.
    std::vector<std::uint32_t> first_side(p.face_end.size() + 1, 0);
    for (std::size_t f = 0, r = 0, begin = 0; f < p.face_end.size(); ++f) {
        std::uint32_t sides = 0;
        for (; r < p.face_end[f]; begin = p.ring_end[r++])
            sides += static_cast<std::uint32_t>(Wire::ring_edges(p.ring_end[r] - begin, true).count);
        first_side[f + 1] = first_side[f] + sides;
    }
    const auto kept = static_cast<std::uint32_t>(cell.kept.size());
    std::vector<std::uint8_t> closed(cell.shell_end.size());
    // Each shell's passes are read on the pool in pieces of faces, each
    // piece under a view of its own; the test reads the pieces in order.
    constexpr std::size_t kFacesPerPiece = 1024;
    std::vector<ShellSides::Passes> pieces;
    for (std::size_t sh = 0, first = 0; sh < cell.shell_end.size(); first = cell.shell_end[sh++]) {
        const std::size_t count = cell.shell_end[sh] - first;
        pieces.assign((count + kFacesPerPiece - 1) / kFacesPerPiece, {});
        parallel::for_each_in_pieces(pieces.size(), 1, [&](std::size_t k) {
            const View view(s);
            // A side between two existing vertices is the edge made for
            // sharing between them if there is one, as the write finds it.
            auto side_edge = [&](std::uint32_t a, std::uint32_t b, std::uint32_t planned_edge) {
                if (a < existing && b < existing)
                    if (const std::optional<EdgeHandle> e = detail::find_shared_edge(s, p.existing[a], p.existing[b]))
                        return e->index;
                return static_cast<std::uint32_t>(edge_base + planned_edge);
            };
            ShellSides::Passes& passes = pieces[k];
            const std::size_t from = k * kFacesPerPiece, to = std::min(count, from + kFacesPerPiece);
            passes.reserve(4 * (to - from));
            for (std::size_t at = from; at < to; ++at) {
                interrupt::poll_every<6>(at);
                const auto place = static_cast<std::uint32_t>(at);
                const std::uint32_t f = cell.faces[first + at];
                if (f < kept) {
                    Walk::face_wires(view, cell.kept[f], [&](WireHandle w) { ShellSides::add_wire(view, w, place, passes); });
                    continue;
                }
                const std::uint32_t n = f - kept;
                std::uint32_t side = first_side[n];
                for (std::uint32_t r = n == 0 ? 0 : p.face_end[n - 1]; r < p.face_end[n]; ++r) {
                    const std::uint32_t begin = r == 0 ? 0 : p.ring_end[r - 1];
                    Wire::for_each_ring_edge(p.ring_end[r] - begin, true, [&](std::size_t a, std::size_t b) {
                        const std::uint32_t va = p.walk[begin + a], vb = p.walk[begin + b];
                        passes.add(place, vertex(va), vertex(vb), side_edge(va, vb, planned.side_edges[side++]));
                    });
                }
            }
        });
        closed[sh] = ShellSides::closed(pieces);
    }
    return closed;
}

}  // namespace

std::vector<FaceHandle> write(TopologyStore& s, Plan p) {
    const ReleasedAfterStop<Planned> planned;
    plan_faces(p, *planned);
    std::vector<FaceHandle> out;
    out.reserve(p.face_end.size());  // before the write: nothing may fail after it
    const Written w = vf::write(s, std::move(planned->plan));
    out.assign(w.faces.begin(), w.faces.end());
    return out;
}

CellHandle write_cell(TopologyStore& s, Plan p, const CellShells& cell) {
    const std::size_t kept = cell.kept.size(), faces = kept + p.face_end.size();
    if (cell.shell_end.empty()) throw KernelError("face batch: a cell without its outer shell");
    for (std::size_t sh = 0, i = 0; sh < cell.shell_end.size(); i = cell.shell_end[sh++])
        if (cell.shell_end[sh] < i || cell.shell_end[sh] > cell.faces.size())
            throw KernelError("face batch: shells out of order");
    for (std::uint32_t f : cell.faces)
        if (f >= faces) throw KernelError("face batch: a shell names no face");
    const ReleasedAfterStop<Planned> planned;
    plan_faces(p, *planned);
    const std::vector<std::uint8_t> closed = shells_closed(s, p, *planned, cell);
    WritePlan& plan = planned->plan;
    plan.reserve({0, 0, 0, 0, cell.shell_end.size(), 1, 0, 0}, 0, cell.faces.size());
    std::vector<FaceRef> shell_faces;
    shell_faces.reserve(cell.shell_end[0]);  // the outer shell, mostly the longest
    std::vector<ShellRef> shells;
    shells.reserve(cell.shell_end.size());
    for (std::size_t sh = 0, i = 0; sh < cell.shell_end.size(); i = cell.shell_end[sh++]) {
        shell_faces.clear();
        for (; i < cell.shell_end[sh]; ++i) {
            const std::uint32_t f = cell.faces[i];
            shell_faces.push_back(f < kept ? FaceRef::existing(cell.kept[f])
                                           : FaceRef::planned(static_cast<std::uint32_t>(f - kept)));
        }
        shells.push_back(plan.shell(shell_faces, closed[sh] != 0));
    }
    plan.cell(shells.front(), std::span(shells).subspan(1));
    return vf::write(s, std::move(plan)).cells[0];
}

}  // namespace vf::FaceBatch
