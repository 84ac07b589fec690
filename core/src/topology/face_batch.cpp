#include "topology/face_batch.h"

#include <limits>
#include <optional>
#include <string>

namespace vf::FaceBatch {
namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

template <class T>
void make_room(T& table, std::size_t more) {
    if (table.records.size() + more >= std::numeric_limits<std::uint32_t>::max())
        throw KernelError(std::string(kind_name(T::HandleType::kind)) + " table is full");
    table.records.reserve(table.records.size() + more);
}

}  // namespace

std::vector<FaceHandle> write(TopologyStore& s, Plan p) {
    const auto existing = static_cast<std::uint32_t>(p.existing.size());
    const std::size_t rings = p.ring_end.size(), faces = p.face_end.size();
    // New vertices numbered in the order of first use.
    std::vector<std::uint32_t> made_as(p.new_points.size(), kNone);
    std::vector<std::uint32_t> made;
    for (std::uint32_t v : p.walk) {
        if (v < existing) continue;
        if (v - existing >= p.new_points.size()) throw KernelError("face batch: a corner names no vertex");
        std::uint32_t& n = made_as[v - existing];
        if (n == kNone) {
            n = static_cast<std::uint32_t>(made.size());
            made.push_back(v - existing);
        }
    }
    // The records' own lists are made before the locks are taken.
    std::vector<std::vector<EdgeHandle>> wire_edges(rings);
    std::vector<std::vector<bool>> wire_flags(rings);
    for (std::size_t r = 0, begin = 0; r < rings; begin = p.ring_end[r++]) {
        if (p.ring_end[r] < begin || p.ring_end[r] > p.walk.size()) throw KernelError("face batch: rings out of order");
        const std::size_t n = p.ring_end[r] - begin;
        if (n < 2) throw KernelError("Wire requires at least 2 vertices");
        wire_edges[r].reserve(n);
        wire_flags[r].reserve(n);
    }
    std::vector<std::vector<WireHandle>> inner(faces);
    for (std::size_t f = 0, r = 0; f < faces; r = p.face_end[f++]) {
        if (p.face_end[f] <= r || p.face_end[f] > rings) throw KernelError("face batch: a face without its outer ring");
        inner[f].reserve(p.face_end[f] - r - 1);
    }
    std::vector<FaceHandle> out(faces);

    // The tables in the store's order.
    WriteGuard face_guard(s.faces.lock);
    WriteGuard wire_guard(s.wires.lock);
    WriteGuard edge_guard(s.edges.lock);
    WriteGuard vertex_guard(s.vertices.lock);
    for (VertexHandle v : p.existing) s.vertices.at(v);
    make_room(s.vertices, made.size());
    make_room(s.edges, p.walk.size());
    make_room(s.wires, rings);
    make_room(s.faces, faces);

    std::vector<VertexHandle> vertex(made.size());
    for (std::size_t i = 0; i < made.size(); ++i) {
        const VertexHandle h = s.vertices.next_handle();
        VertexRecord& r = s.vertices.records.emplace_back();
        r.id = h.id;
        r.x = p.new_points[made[i]].x;
        r.y = p.new_points[made[i]].y;
        r.z = p.new_points[made[i]].z;
        vertex[i] = h;
    }
    auto handle = [&](std::uint32_t v) { return v < existing ? p.existing[v] : vertex[made_as[v - existing]]; };

    std::vector<WireHandle> wire(rings);
    for (std::size_t f = 0, r = 0, begin = 0; f < faces; ++f) {
        const std::size_t first = r;
        for (; r < p.face_end[f]; begin = p.ring_end[r++]) {
            // Wire::by_vertices: a ring of two is an open wire of one edge.
            const std::size_t end = p.ring_end[r], n = end - begin;
            const std::size_t links = n == 2 ? 1 : n;
            for (std::size_t i = 0; i < links; ++i) {
                const VertexHandle a = handle(p.walk[begin + i]);
                const VertexHandle b = handle(p.walk[i + 1 == n ? begin : begin + i + 1]);
                const EdgeHandle e = s.shared_edge(a, b);  // what add_edge gives
                wire_edges[r].push_back(e);
                wire_flags[r].push_back(s.edges.records[e.index].start == a);
            }
            const WireHandle h = s.wires.next_handle();
            for (EdgeHandle e : wire_edges[r]) s.edges.records[e.index].wires.push_back(h);
            WireRecord& w = s.wires.records.emplace_back();
            w.id = h.id;
            w.edges = std::move(wire_edges[r]);
            w.orientations = std::move(wire_flags[r]);
            w.closed = n > 2;
            wire[r] = h;
        }
        const FaceHandle h = s.faces.next_handle();
        for (std::size_t k = first; k < r; ++k) {
            WireRecord& w = s.wires.records[wire[k].index];
            w.faces.push_back(h);
            for (EdgeHandle e : w.edges) s.edges.records[e.index].faces.push_back_unique(h);
            if (k != first) inner[f].push_back(wire[k]);
        }
        FaceRecord& face = s.faces.records.emplace_back();
        face.id = h.id;
        face.outer_wire = wire[first];
        face.inner_wires = std::move(inner[f]);
        if (f < p.dictionaries.size()) face.dictionary.swap(p.dictionaries[f]);
        out[f] = h;
    }
    return out;
}

}  // namespace vf::FaceBatch
