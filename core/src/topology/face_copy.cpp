#include "topology/face_copy.h"

#include <algorithm>
#include <limits>
#include <string>

#include "utilities/flat_hash.h"

namespace vf::FaceCopy {

Plan read(const TopologyStore& s, const std::vector<FaceHandle>& faces) {
    Plan p;
    p.face_end.reserve(faces.size());
    p.ring_end.reserve(faces.size());
    // Faces, wires, edges: the store's order, all shared.
    ReadGuard face_guard(s.faces.lock);
    ReadGuard wire_guard(s.wires.lock);
    ReadGuard edge_guard(s.edges.lock);
    auto ring = [&](WireHandle w) {
        // Wire::vertices: each edge's start when walked forward, else its end,
        // and an open wire's far end.
        const WireRecord& r = s.wires.at(w);
        const std::size_t n = r.edges.size();
        const std::size_t begin = p.walk.size();
        for (std::size_t i = 0; i < n; ++i) {
            const EdgeRecord& e = s.edges.at(r.edges[i]);
            const bool forward = i < r.orientations.size() ? r.orientations[i] : true;
            p.walk.push_back(forward ? e.start : e.end);
        }
        if (n > 0 && !r.closed) {
            const EdgeRecord& e = s.edges.at(r.edges[n - 1]);
            const bool forward = r.orientations.empty() ? true : r.orientations.back();
            p.walk.push_back(forward ? e.end : e.start);
        }
        if (p.walk.size() - begin < 2) throw KernelError("Wire requires at least 2 vertices");
        p.ring_end.push_back(static_cast<std::uint32_t>(p.walk.size()));
        p.ring_closed.push_back(r.closed);
    };
    for (FaceHandle f : faces) {
        const FaceRecord& r = s.faces.at(f);
        ring(r.outer_wire);
        for (WireHandle w : r.inner_wires) ring(w);
        p.face_end.push_back(static_cast<std::uint32_t>(p.ring_end.size()));
    }
    if (p.walk.size() >= std::numeric_limits<std::uint32_t>::max()) throw KernelError("too many vertices to copy");
    return p;
}

namespace {

// The copy worked out on local numbers (positions in each new table's slice)
// before anything is appended.
struct Layout {
    std::vector<VertexHandle> sources;  // local vertex -> source
    std::vector<Point3> points;         // local vertex -> new position
    std::vector<std::uint32_t> walk;    // the plan's walk in local vertices
    std::vector<std::uint32_t> edge_start, edge_end;
    std::vector<std::uint32_t> wire_edges;  // flat, per wire
    std::vector<std::uint32_t> wire_end;
    std::vector<bool> wire_flags;  // flat, beside wire_edges
    std::vector<bool> wire_closed;
    // Identifier offsets in creation order: vertices first, then per face its
    // rings' new edges and wire, then the face; the shell last.
    std::vector<std::uint64_t> edge_id, wire_id, face_id;
    std::uint64_t next_id = 0;
    bool shell_closed = true;
};

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// Numbers the walk's vertices in order of first appearance. The source
// vertices of one entity usually sit close together in their table, so a
// direct table over their index range serves when it is not much longer than
// the walk; a hash map otherwise.
void number_vertices(Layout& l, const Plan& p) {
    l.walk.reserve(p.walk.size());
    auto take = [&](VertexHandle v, std::uint32_t& slot) {
        if (slot == kNone) {
            slot = static_cast<std::uint32_t>(l.sources.size());
            l.sources.push_back(v);
        }
        l.walk.push_back(slot);
    };
    std::uint32_t lo = kNone, hi = 0;
    for (VertexHandle v : p.walk) {
        lo = std::min(lo, v.index);
        hi = std::max(hi, v.index);
    }
    if (!p.walk.empty() && std::size_t(hi - lo) < 4 * p.walk.size() + 64) {
        std::vector<std::uint32_t> slots(std::size_t(hi - lo) + 1, kNone);
        for (VertexHandle v : p.walk) {
            // Two handles of one slot with different identifiers cannot both be
            // valid: refuse the later one.
            std::uint32_t& slot = slots[v.index - lo];
            if (slot != kNone && l.sources[slot] != v) throw StaleHandleError(TopologyKind::Vertex, v.id, v.index);
            take(v, slot);
        }
        return;
    }
    FlatHashMap<VertexHandle, std::uint32_t> numbers(p.walk.size());
    for (VertexHandle v : p.walk) {
        std::uint32_t* found = numbers.find(v);
        std::uint32_t slot = found ? *found : kNone;
        take(v, slot);
        if (!found) numbers.insert_or_assign(v, slot);
    }
}

Layout lay_out(const TopologyStore& s, const Plan& p, const Matrix4& m) {
    Layout l;
    number_vertices(l, p);
    l.points.reserve(l.sources.size());
    {
        ReadGuard guard(s.vertices.lock);
        for (VertexHandle v : l.sources) {
            const VertexRecord& r = s.vertices.at(v);
            l.points.push_back(MatrixUtil::apply(m, Point3{r.x, r.y, r.z}));
        }
    }
    l.next_id = l.sources.size();

    // Wire::by_vertices per ring: an edge per consecutive pair and a closing
    // edge (a ring of two is open), shared between the same two vertices.
    // The edges met so far at each vertex, as a list through the edges (the
    // lower-numbered end keeps the pair): a few entries each, scanned in place.
    std::vector<std::uint32_t> first_edge(l.sources.size(), kNone), next_edge;
    std::vector<std::uint32_t> uses;
    auto edge = [&](std::uint32_t a, std::uint32_t b) {
        const std::uint32_t lo = std::min(a, b), hi = std::max(a, b);
        for (std::uint32_t e = first_edge[lo]; e != kNone; e = next_edge[e])
            if (std::max(l.edge_start[e], l.edge_end[e]) == hi) return e;
        const auto e = static_cast<std::uint32_t>(l.edge_start.size());
        next_edge.push_back(first_edge[lo]);
        first_edge[lo] = e;
        l.edge_start.push_back(a);
        l.edge_end.push_back(b);
        l.edge_id.push_back(l.next_id++);
        uses.push_back(0);
        return e;
    };
    auto link = [&](std::uint32_t a, std::uint32_t b) {
        const std::uint32_t e = edge(a, b);
        l.wire_edges.push_back(e);
        l.wire_flags.push_back(l.edge_start[e] == a);
        ++uses[e];
    };
    std::uint32_t ring = 0, begin = 0;
    for (std::uint32_t face_end : p.face_end) {
        for (; ring < face_end; begin = p.ring_end[ring++]) {
            const std::uint32_t end = p.ring_end[ring];
            const bool closed = p.ring_closed[ring] && end - begin > 2;
            for (std::uint32_t i = begin; i + 1 < end; ++i) link(l.walk[i], l.walk[i + 1]);
            if (closed) link(l.walk[end - 1], l.walk[begin]);
            l.wire_end.push_back(static_cast<std::uint32_t>(l.wire_edges.size()));
            l.wire_closed.push_back(closed);
            l.wire_id.push_back(l.next_id++);
        }
        l.face_id.push_back(l.next_id++);
    }
    for (std::uint32_t n : uses) l.shell_closed = l.shell_closed && n == 2;
    return l;
}

template <class T>
void check_room(const T& table, std::size_t more) {
    if (table.records.size() + more >= std::numeric_limits<std::uint32_t>::max())
        throw KernelError(std::string(kind_name(T::HandleType::kind)) + " table is full");
}

}  // namespace

Copies write(TopologyStore& s, const Plan& p, const Matrix4& m, bool as_shell) {
    const Layout l = lay_out(s, p, m);
    const std::size_t nv = l.sources.size(), ne = l.edge_start.size(), nw = l.wire_closed.size(),
                      nf = p.face_end.size();

    // Everything that allocates is made before the locks: the records' own lists.
    std::vector<std::vector<EdgeHandle>> wire_edges(nw);
    std::vector<std::vector<bool>> wire_flags(nw);
    for (std::size_t w = 0, k = 0; w < nw; ++w) {
        wire_edges[w].resize(l.wire_end[w] - k);
        wire_flags[w].assign(l.wire_flags.begin() + static_cast<std::ptrdiff_t>(k),
                             l.wire_flags.begin() + static_cast<std::ptrdiff_t>(l.wire_end[w]));
        k = l.wire_end[w];
    }
    std::vector<std::vector<WireHandle>> inner(nf);
    for (std::size_t f = 0, r = 0; f < nf; ++f) {
        inner[f].resize(p.face_end[f] - r - 1);
        r = p.face_end[f];
    }
    Copies out;
    out.faces.resize(nf);
    std::vector<FaceHandle> shell_faces(as_shell ? nf : 0);

    // The tables in the store's order.
    std::optional<WriteGuard> shell_guard;
    if (as_shell) shell_guard.emplace(s.shells.lock);
    WriteGuard face_guard(s.faces.lock);
    WriteGuard wire_guard(s.wires.lock);
    WriteGuard edge_guard(s.edges.lock);
    WriteGuard vertex_guard(s.vertices.lock);
    for (VertexHandle v : l.sources) s.vertices.at(v);  // still there: nothing is removed but by clear_store
    check_room(s.vertices, nv);
    check_room(s.edges, ne);
    check_room(s.wires, nw);
    check_room(s.faces, nf);
    if (as_shell) check_room(s.shells, 1);
    s.vertices.records.reserve(s.vertices.records.size() + nv);
    s.edges.records.reserve(s.edges.records.size() + ne);
    s.wires.records.reserve(s.wires.records.size() + nw);
    s.faces.records.reserve(s.faces.records.size() + nf);
    s.vertices.records.prefault(s.vertices.records.size() + nv);
    s.edges.records.prefault(s.edges.records.size() + ne);
    s.wires.records.prefault(s.wires.records.size() + nw);
    s.faces.records.prefault(s.faces.records.size() + nf);
    if (as_shell) s.shells.records.reserve(s.shells.records.size() + 1);

    const auto v0 = static_cast<std::uint32_t>(s.vertices.records.size());
    const auto e0 = static_cast<std::uint32_t>(s.edges.records.size());
    const auto w0 = static_cast<std::uint32_t>(s.wires.records.size());
    const auto f0 = static_cast<std::uint32_t>(s.faces.records.size());
    const std::uint64_t total = l.next_id + (as_shell ? 1 : 0);
    const TopologyId id0 = NEXT_ID.fetch_add(total, std::memory_order_relaxed);
    auto vertex = [&](std::uint32_t i) { return VertexHandle{id0 + i, v0 + i}; };
    auto edge = [&](std::uint32_t i) { return EdgeHandle{id0 + l.edge_id[i], e0 + i}; };
    auto wire = [&](std::uint32_t i) { return WireHandle{id0 + l.wire_id[i], w0 + i}; };
    auto face = [&](std::uint32_t i) { return FaceHandle{id0 + l.face_id[i], f0 + i}; };

    for (std::uint32_t i = 0; i < nv; ++i) {
        VertexRecord& r = s.vertices.records.emplace_back();
        r.id = vertex(i).id;
        r.x = l.points[i].x;
        r.y = l.points[i].y;
        r.z = l.points[i].z;
    }
    for (std::uint32_t i = 0; i < ne; ++i) {
        EdgeRecord& r = s.edges.records.emplace_back();
        const EdgeHandle h = edge(i);
        r.id = h.id;
        r.start = vertex(l.edge_start[i]);
        r.end = vertex(l.edge_end[i]);
        s.link_edge(h, true);
    }
    for (std::uint32_t i = 0, k = 0; i < nw; ++i) {
        WireRecord& r = s.wires.records.emplace_back();
        const WireHandle h = wire(i);
        r.id = h.id;
        for (std::size_t j = 0; k < l.wire_end[i]; ++j, ++k) {
            wire_edges[i][j] = edge(l.wire_edges[k]);
            s.edges.records[wire_edges[i][j].index].wires.push_back(h);
        }
        r.edges = std::move(wire_edges[i]);
        r.orientations = std::move(wire_flags[i]);
        r.closed = l.wire_closed[i];
    }
    for (std::uint32_t f = 0, ring = 0; f < nf; ++f) {
        FaceRecord& r = s.faces.records.emplace_back();
        const FaceHandle h = face(f);
        const std::uint32_t first = ring;
        r.id = h.id;
        r.outer_wire = wire(first);
        for (; ring < p.face_end[f]; ++ring) {
            WireRecord& w = s.wires.records[w0 + ring];
            w.faces.push_back(h);
            for (EdgeHandle e : w.edges) s.edges.records[e.index].faces.push_back_unique(h);
            if (ring != first) inner[f][ring - first - 1] = wire(ring);
        }
        r.inner_wires = std::move(inner[f]);
        out.faces[f] = h;
    }
    if (as_shell) {
        const ShellHandle h{id0 + l.next_id, static_cast<std::uint32_t>(s.shells.records.size())};
        for (std::uint32_t f = 0; f < nf; ++f) {
            s.faces.records[f0 + f].shells.push_back(h);
            shell_faces[f] = out.faces[f];
        }
        ShellRecord& r = s.shells.records.emplace_back();
        r.id = h.id;
        r.faces = std::move(shell_faces);
        r.closed = l.shell_closed;
        out.shell = h;
    }
    return out;
}

}  // namespace vf::FaceCopy
