#include "topology/face_copy.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <string>

#include "topology/walks.h"
#include "topology/write_plan.h"
#include "utilities/flat_hash.h"
#include "utilities/interrupt.h"
#include "utilities/parallel.h"

namespace vf::FaceCopy {

namespace {

// Faces read per piece of work on the pool, each piece under a view of its own.
constexpr std::size_t kFacesPerPiece = 1024;

// Appends the rings of faces [from, to).
void read_faces(const TopologyStore& s, const FaceHandle* from, const FaceHandle* to, Plan& p) {
    p.face_end.reserve(p.face_end.size() + (to - from));
    p.ring_end.reserve(p.ring_end.size() + (to - from));
    ReadView<TopologyKind::Face, TopologyKind::Wire, TopologyKind::Edge> view(s);
    auto ring = [&](WireHandle w) {
        const std::size_t begin = p.walk.size();
        Walk::wire_vertices(view, w, [&](VertexHandle v) { p.walk.push_back(v); });
        if (p.walk.size() - begin < 2) throw KernelError("Wire requires at least 2 vertices");
        p.ring_end.push_back(static_cast<std::uint32_t>(p.walk.size()));
        p.ring_closed.push_back(view.at(w).closed);
    };
    for (const FaceHandle* f = from; f != to; ++f) {
        Walk::face_wires(view, *f, ring);
        p.face_end.push_back(static_cast<std::uint32_t>(p.ring_end.size()));
    }
}

// The pieces' plans one after another, their numbers moved on.
Plan joined(std::vector<Plan>& parts) {
    Plan p;
    std::size_t walk = 0, rings = 0, faces = 0;
    for (const Plan& part : parts) walk += part.walk.size(), rings += part.ring_end.size(), faces += part.face_end.size();
    if (walk >= std::numeric_limits<std::uint32_t>::max()) throw KernelError("too many vertices to copy");
    p.walk.reserve(walk);
    p.ring_end.reserve(rings);
    p.ring_closed.reserve(rings);
    p.face_end.reserve(faces);
    for (Plan& part : parts) {
        interrupt::poll();
        const auto walk_at = static_cast<std::uint32_t>(p.walk.size());
        const auto ring_at = static_cast<std::uint32_t>(p.ring_end.size());
        p.walk.insert(p.walk.end(), part.walk.begin(), part.walk.end());
        for (std::uint32_t end : part.ring_end) p.ring_end.push_back(walk_at + end);
        p.ring_closed.insert(p.ring_closed.end(), part.ring_closed.begin(), part.ring_closed.end());
        for (std::uint32_t end : part.face_end) p.face_end.push_back(ring_at + end);
        part = Plan{};
    }
    return p;
}

Plan read_all(const TopologyStore& s, const std::vector<FaceHandle>& faces) {
    const std::size_t pieces = (faces.size() + kFacesPerPiece - 1) / kFacesPerPiece;
    if (pieces <= 1) {
        Plan p;
        read_faces(s, faces.data(), faces.data() + faces.size(), p);
        if (p.walk.size() >= std::numeric_limits<std::uint32_t>::max()) throw KernelError("too many vertices to copy");
        return p;
    }
    // A large list read in pieces on the pool; a refusal is that of the
    // first face refused, as when read in order.
    std::vector<Plan> parts(pieces);
    std::vector<std::exception_ptr> refusals(pieces);
    parallel::for_each_in_pieces(pieces, 1, [&](std::size_t k) {
        const std::size_t from = k * kFacesPerPiece, to = std::min(faces.size(), from + kFacesPerPiece);
        try {
            read_faces(s, faces.data() + from, faces.data() + to, parts[k]);
        } catch (...) {
            refusals[k] = std::current_exception();
        }
    });
    for (const std::exception_ptr& refusal : refusals)
        if (refusal) std::rethrow_exception(refusal);
    return joined(parts);
}

}  // namespace

Plan read(const TopologyStore& s, const std::vector<FaceHandle>& faces) {
    return out_of_memory_for([&] { return "the copy of " + std::to_string(faces.size()) + " faces"; },
                             [&] { return read_all(s, faces); });
}

namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// The walk's vertices numbered in order of first appearance: `sources` holds
// the source vertex of each number, `walk` the plan's walk in numbers.
struct Numbered {
    std::vector<VertexHandle> sources;
    std::vector<std::uint32_t> walk;
};

// The source vertices of one entity usually sit close together in their
// table, so a direct table over their index range serves when it is not much
// longer than the walk; a hash map otherwise.
Numbered number_vertices(const Plan& p) {
    Numbered l;
    l.walk.reserve(p.walk.size());
    auto take = [&](VertexHandle v, std::uint32_t& slot) {
        if (slot == kNone) {
            slot = static_cast<std::uint32_t>(l.sources.size());
            l.sources.push_back(v);
        }
        l.walk.push_back(slot);
    };
    std::uint32_t lo = kNone, hi = 0;
    for (std::size_t i = 0; i < p.walk.size(); ++i) {
        interrupt::poll_every(i);
        const VertexHandle v = p.walk[i];
        lo = std::min(lo, v.index);
        hi = std::max(hi, v.index);
    }
    if (!p.walk.empty() && std::size_t(hi - lo) < 4 * p.walk.size() + 64) {
        std::vector<std::uint32_t> slots(std::size_t(hi - lo) + 1, kNone);
        for (std::size_t i = 0; i < p.walk.size(); ++i) {
            interrupt::poll_every(i);
            const VertexHandle v = p.walk[i];
            // Two handles of one slot with different identifiers cannot both be
            // valid: refuse the later one.
            std::uint32_t& slot = slots[v.index - lo];
            if (slot != kNone && l.sources[slot] != v) throw StaleHandleError(TopologyKind::Vertex, v.id, v.index);
            take(v, slot);
        }
        return l;
    }
    FlatHashMap<VertexHandle, std::uint32_t> numbers(p.walk.size());
    for (std::size_t i = 0; i < p.walk.size(); ++i) {
        interrupt::poll_every(i);
        const VertexHandle v = p.walk[i];
        std::uint32_t* found = numbers.find(v);
        std::uint32_t slot = found ? *found : kNone;
        take(v, slot);
        if (!found) numbers.insert_or_assign(v, slot);
    }
    return l;
}

Copies write_all(TopologyStore& s, const Plan& p, const Matrix4& m, bool as_shell) {
    const Numbered l = number_vertices(p);
    const std::size_t nv = l.sources.size(), nf = p.face_end.size(), nw = p.ring_end.size();
    WritePlan plan;
    plan.reserve({nv, p.walk.size(), nw, nf, as_shell ? 1u : 0u, 0, 0, 0}, p.walk.size());
    {
        // New vertices first, each source vertex once, in walk order.
        ReadView<TopologyKind::Vertex> view(s);
        for (std::size_t i = 0; i < l.sources.size(); ++i) {
            interrupt::poll_every(i);
            plan.vertex(MatrixUtil::apply(m, view.point(l.sources[i])));
        }
    }
    // Wire::by_vertices per ring: an edge per consecutive pair and a closing
    // edge (a ring of two is open), shared between the same two vertices.
    // The edges met so far at each vertex, as a list through the edges (the
    // lower-numbered end keeps the pair): a few entries each, scanned in place.
    std::vector<std::uint32_t> first_edge(nv, kNone), next_edge, edge_start, edge_end, uses;
    next_edge.reserve(p.walk.size());
    edge_start.reserve(p.walk.size());
    edge_end.reserve(p.walk.size());
    uses.reserve(p.walk.size());
    std::vector<EdgeUse> ring_uses;
    auto link = [&](std::uint32_t a, std::uint32_t b) {
        const std::uint32_t lo = std::min(a, b), hi = std::max(a, b);
        std::uint32_t e = first_edge[lo];
        while (e != kNone && std::max(edge_start[e], edge_end[e]) != hi) e = next_edge[e];
        if (e == kNone) {
            e = static_cast<std::uint32_t>(edge_start.size());
            next_edge.push_back(first_edge[lo]);
            first_edge[lo] = e;
            edge_start.push_back(a);
            edge_end.push_back(b);
            uses.push_back(0);
            plan.new_shared_edge(VertexRef::planned(a), VertexRef::planned(b));
        }
        ring_uses.push_back({EdgeRef::planned(e), edge_start[e] == a});
        ++uses[e];
    };
    std::vector<WireRef> rings;
    std::vector<FaceRef> faces;
    faces.reserve(nf);
    std::uint32_t ring = 0, begin = 0;
    for (std::uint32_t face_end : p.face_end) {
        interrupt::poll_every<8>(faces.size());
        rings.clear();
        for (; ring < face_end; begin = p.ring_end[ring++]) {
            const std::uint32_t end = p.ring_end[ring];
            const bool closed = p.ring_closed[ring] && end - begin > 2;
            ring_uses.clear();
            for (std::uint32_t i = begin; i + 1 < end; ++i) link(l.walk[i], l.walk[i + 1]);
            if (closed) link(l.walk[end - 1], l.walk[begin]);
            rings.push_back(plan.wire(ring_uses, closed));
        }
        faces.push_back(plan.face(rings.front(), std::span(rings).subspan(1)));
    }
    bool shell_closed = true;
    for (std::size_t e = 0; e < uses.size() && shell_closed; ++e) {
        interrupt::poll_every(e);
        shell_closed = uses[e] == 2;
    }
    if (as_shell) plan.shell(faces, shell_closed);

    Copies out;
    out.faces.reserve(nf);  // before the write: nothing may fail after it
    const Written w = vf::write(s, std::move(plan));
    out.faces.assign(w.faces.begin(), w.faces.end());
    if (as_shell) out.shell = w.shells[0];
    return out;
}

}  // namespace

Copies write(TopologyStore& s, const Plan& p, const Matrix4& m, bool as_shell) {
    return out_of_memory_for([&] { return "the copy of " + std::to_string(p.face_end.size()) + " faces"; },
                             [&] { return write_all(s, p, m, as_shell); });
}

}  // namespace vf::FaceCopy
