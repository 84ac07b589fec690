#include "topology/face_copy.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <string>

#include "topology/shell.h"
#include "topology/views.h"
#include "topology/walks.h"
#include "topology/write_plan.h"
#include "utilities/errors.h"
#include "utilities/flat_hash.h"
#include "utilities/interrupt.h"
#include "utilities/parallel.h"

namespace vf::FaceCopy {

namespace {

// Faces read per piece of work on the pool, each piece under a view of its own.
constexpr std::size_t kFacesPerPiece = 1024;

// work(k, from, to) for each piece k of faces [from, to): on the pool when
// there are several. A refusal is that of the first face refused, as when
// read in order.
template <class Work>
void in_pieces(const std::vector<FaceHandle>& faces, const Work& work) {
    const std::size_t pieces = (faces.size() + kFacesPerPiece - 1) / kFacesPerPiece;
    auto piece = [&](std::size_t k) {
        const std::size_t from = k * kFacesPerPiece;
        work(k, faces.data() + from, faces.data() + std::min(faces.size(), from + kFacesPerPiece));
    };
    if (pieces <= 1) {
        if (pieces == 1) piece(0);
        return;
    }
    std::vector<std::exception_ptr> refusals(pieces);
    parallel::for_each_in_pieces(pieces, 1, [&](std::size_t k) {
        try {
            piece(k);
        } catch (...) {
            refusals[k] = std::current_exception();
        }
    });
    for (const std::exception_ptr& refusal : refusals)
        if (refusal) std::rethrow_exception(refusal);
}

// Where a piece's wires and edge uses go in the plan.
struct Place {
    std::size_t wires = 0, uses = 0;
};

// Counts the wires and edge uses of faces [from, to), and refuses a wire
// that walks fewer than two vertices.
Place count_faces(const TopologyStore& s, const FaceHandle* from, const FaceHandle* to) {
    ReadView<TopologyKind::Face, TopologyKind::Wire> view(s);
    Place c;
    for (const FaceHandle* f = from; f != to; ++f)
        Walk::face_wires(view, *f, [&](WireHandle w) {
            const WireRecord& r = view.at(w);
            const std::size_t n = r.edges.size();
            // What Wire::vertices walks: each edge's entry, and the last one's
            // far end when the wire is open.
            if ((n == 0 ? 0 : r.closed ? n : n + 1) < 2) throw KernelError("Wire requires at least 2 vertices");
            ++c.wires;
            c.uses += n;
        });
    return c;
}

// Writes the wires of faces [from, to), the list's faces from number `face`
// on, into the plan's room from `at` on (counted before), and the ranges of
// the handles read into `vertices` and `edges`.
void fill_faces(const TopologyStore& s, const FaceHandle* from, const FaceHandle* to, std::size_t face, Place at,
                Plan& p, Plan::Range& vertex_range, Plan::Range& edge_range) {
    ReadView<TopologyKind::Face, TopologyKind::Wire, TopologyKind::Edge> view(s);
    Plan::Range vertices, edges;  // kept in registers while the loop writes the plan
    for (const FaceHandle* f = from; f != to; ++f) {
        Walk::face_wires(view, *f, [&](WireHandle w) {
            const WireRecord& r = view.at(w);
            const std::size_t n = r.edges.size(), flags = r.orientations.size();
            EdgeHandle* uses = p.edges.data() + at.uses;
            std::uint8_t* forwards = p.forward.data() + at.uses;
            VertexHandle* walk = p.walk.data() + 2 * at.uses;
            for (std::size_t i = 0; i < n; ++i) {
                const EdgeHandle h = r.edges[i];
                const EdgeRecord& e = view.at(h);
                const bool forward = i < flags ? r.orientations[i] : true;
                uses[i] = h;
                forwards[i] = forward;
                walk[2 * i] = forward ? e.start : e.end;
                walk[2 * i + 1] = forward ? e.end : e.start;
                edges.take(h.index);
                vertices.take(e.start.index);
                vertices.take(e.end.index);
            }
            at.uses += n;
            p.wire_end[at.wires] = static_cast<std::uint32_t>(at.uses);
            p.wire_closed[at.wires++] = r.closed;
        });
        p.face_end[face++] = static_cast<std::uint32_t>(at.wires);
    }
    vertex_range = vertices;
    edge_range = edges;
}

Plan read_all(const TopologyStore& s, const std::vector<FaceHandle>& faces) {
    // Counted first, then written in place, piece by piece: the plan is
    // allocated once, at its size.
    const std::size_t pieces = (faces.size() + kFacesPerPiece - 1) / kFacesPerPiece;
    std::vector<Place> places(pieces + 1);
    in_pieces(faces, [&](std::size_t k, const FaceHandle* from, const FaceHandle* to) {
        places[k + 1] = count_faces(s, from, to);
    });
    for (std::size_t k = 0; k < pieces; ++k) {
        places[k + 1].wires += places[k].wires;
        places[k + 1].uses += places[k].uses;
    }
    const Place all = places[pieces];
    if (2 * all.uses >= std::numeric_limits<std::uint32_t>::max()) throw KernelError("too many edges to copy");
    Plan p;
    p.edges.resize(all.uses);
    p.forward.resize(all.uses);
    p.walk.resize(2 * all.uses);
    p.wire_end.resize(all.wires);
    p.wire_closed.resize(all.wires);
    p.face_end.resize(faces.size());
    std::vector<std::pair<Plan::Range, Plan::Range>> ranges(pieces);
    in_pieces(faces, [&](std::size_t k, const FaceHandle* from, const FaceHandle* to) {
        fill_faces(s, from, to, static_cast<std::size_t>(from - faces.data()), places[k], p, ranges[k].first,
                   ranges[k].second);
    });
    for (const auto& [vertices, edges] : ranges) {
        p.vertex_range.take(vertices);
        p.edge_range.take(edges);
    }
    return p;
}

}  // namespace

Plan read(const TopologyStore& s, const std::vector<FaceHandle>& faces) {
    return out_of_memory_for([&] { return "the copy of " + std::to_string(faces.size()) + " faces"; },
                             [&] { return read_all(s, faces); });
}

Plan read_shell(const TopologyStore& s, ShellHandle shell) {
    Plan p = read(s, Shell::faces(s, shell));
    p.shell_closed = Shell::is_closed(s, shell);
    return p;
}

namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// Source records numbered in order of first appearance. The source records
// of one entity usually sit close together in their table, so a direct table
// over their index range serves when it is not much wider than the number of
// uses; a hash map otherwise.
template <class H>
class FirstUses {
public:
    // `range`: the indices of the `uses` handles that will be numbered.
    FirstUses(Plan::Range range, std::size_t uses) {
        if (uses > 0 && std::size_t(range.hi - range.lo) < 4 * uses + 64) {
            lo_ = range.lo;
            slots_.assign(std::size_t(range.hi - range.lo) + 1, kNone);
            sources_.reserve(std::min(slots_.size(), uses));
        } else {
            hashed_.reserve(uses);
        }
    }

    std::uint32_t number(H h) {
        std::uint32_t* slot = slots_.empty() ? hashed_.find(h) : &slots_[h.index - lo_];
        if (slot && *slot != kNone) {
            // Two handles of one slot with different identifiers cannot both be
            // valid: refuse the later one.
            if (sources_[*slot] != h) throw StaleHandleError(H::kind, h.id, h.index);
            return *slot;
        }
        const auto n = static_cast<std::uint32_t>(sources_.size());
        sources_.push_back(h);
        if (slot) *slot = n;
        else hashed_.insert_or_assign(h, n);
        return n;
    }
    // The handle of each number.
    std::vector<H> take_sources() noexcept { return std::move(sources_); }
    // At least the number of handles that will be numbered, in the direct table.
    std::size_t capacity() const noexcept { return sources_.capacity(); }

private:
    std::uint32_t lo_ = 0;
    std::vector<std::uint32_t> slots_;
    FlatHashMap<H, std::uint32_t> hashed_;
    std::vector<H> sources_;
};

// The copy's records, numbered: the source of each new vertex, per use its
// new edge and direction, per new edge its vertices.
struct Numbering {
    std::vector<VertexHandle> vertices;
    std::vector<std::uint32_t> uses;  // the new edge's number << 1 | whether the use walks it forward
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ends;
};

Numbering number(const Plan& p) {
    const std::size_t uses_count = p.edges.size(), nw = p.wire_end.size();
    // The source vertices in the order the wires first walk them: per wire
    // the vertex each use leaves, then those the uses reach (for a ring these
    // are the next uses' again; an open wire's last one comes after the
    // others). The source edges in order of first use, each new edge running
    // the way that use walks it, as Wire::by_vertices would make it (from the
    // vertex the use leaves to the one it reaches); a use walks its new edge
    // forward when it walks the source edge as that first use does.
    FirstUses<VertexHandle> vertices(p.vertex_range, p.walk.size());
    FirstUses<EdgeHandle> edges(p.edge_range, uses_count);
    Numbering out;
    out.uses.reserve(uses_count);
    out.ends.reserve(edges.capacity());
    std::vector<std::uint8_t> first_forward;  // per new edge, its first use's direction
    first_forward.reserve(edges.capacity());
    std::vector<std::uint32_t> leaves;  // of one wire's uses
    for (std::uint32_t w = 0, begin = 0; w < nw; begin = p.wire_end[w++]) {
        interrupt::poll_every<6>(w);
        const std::uint32_t end = p.wire_end[w];
        leaves.clear();
        for (std::uint32_t u = begin; u < end; ++u) leaves.push_back(vertices.number(p.walk[2 * u]));
        for (std::uint32_t u = begin; u < end; ++u) {
            interrupt::poll_every(u);  // a wire may be long
            const std::uint32_t next = u + 1 < end ? u + 1 : begin;
            const std::uint32_t reach =
                p.walk[2 * u + 1] == p.walk[2 * next] ? leaves[next - begin] : vertices.number(p.walk[2 * u + 1]);
            const std::uint32_t e = edges.number(p.edges[u]);
            if (e == out.ends.size()) {
                out.ends.emplace_back(leaves[u - begin], reach);
                first_forward.push_back(p.forward[u]);
            }
            out.uses.push_back(e << 1 | (p.forward[u] == first_forward[e]));
        }
    }
    out.vertices = vertices.take_sources();
    return out;
}

Copies write_all(TopologyStore& s, Plan& p, const Matrix4& m) {
    const std::size_t uses_count = p.edges.size(), nf = p.face_end.size(), nw = p.wire_end.size();
    const Numbering n = number(p);
    // The walk is done with: given back before the write, where memory peaks.
    std::vector<EdgeHandle>().swap(p.edges);
    std::vector<std::uint8_t>().swap(p.forward);
    std::vector<VertexHandle>().swap(p.walk);
    const std::size_t nv = n.vertices.size(), ne = n.ends.size();
    const bool shell = p.shell_closed.has_value();
    WritePlan plan;
    plan.reserve({nv, ne, nw, nf, shell ? 1u : 0u, 0, 0, 0}, uses_count, shell ? nf : 0);
    {
        // New vertices first, each source vertex once, in walk order.
        ReadView<TopologyKind::Vertex> view(s);
        for (std::size_t i = 0; i < nv; ++i) {
            interrupt::poll_every(i);
            plan.vertex(MatrixUtil::apply(m, view.point(n.vertices[i])));
        }
    }
    // Then wire by wire the new edges it is the first to use, and the wire.
    std::uint32_t planned_edges = 0;
    std::vector<EdgeUse> uses;  // of one wire
    std::vector<WireRef> wires;
    std::vector<FaceRef> faces;
    faces.reserve(nf);
    for (std::uint32_t f = 0, w = 0, begin = 0; f < nf; ++f) {
        interrupt::poll_every<6>(f);
        wires.clear();
        for (; w < p.face_end[f]; begin = p.wire_end[w++]) {
            const std::uint32_t end = p.wire_end[w];
            uses.clear();
            for (std::uint32_t u = begin; u < end; ++u) {
                interrupt::poll_every(u);
                const std::uint32_t e = n.uses[u] >> 1;
                if (e == planned_edges) {
                    const auto [a, b] = n.ends[planned_edges++];
                    plan.new_shared_edge(VertexRef::planned(a), VertexRef::planned(b));
                }
                uses.push_back({EdgeRef::planned(e), (n.uses[u] & 1) != 0});
            }
            wires.push_back(plan.wire(uses, p.wire_closed[w] != 0));
        }
        faces.push_back(plan.face(wires.front(), std::span(wires).subspan(1)));
    }
    if (shell) plan.shell(faces, *p.shell_closed);

    Copies out;
    out.faces.reserve(nf);  // before the write: nothing may fail after it
    const Written written = vf::write(s, std::move(plan));
    out.faces.assign(written.faces.begin(), written.faces.end());
    if (shell) out.shell = written.shells[0];
    return out;
}

}  // namespace

Copies write(TopologyStore& s, Plan&& p, const Matrix4& m) {
    return out_of_memory_for([&] { return "the copy of " + std::to_string(p.face_end.size()) + " faces"; },
                             [&] { return write_all(s, p, m); });
}

}  // namespace vf::FaceCopy
