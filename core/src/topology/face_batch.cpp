#include "topology/face_batch.h"

#include <limits>
#include <optional>
#include <string>

#include "topology/wire.h"
#include "topology/write_plan.h"
#include "utilities/interrupt.h"

namespace vf::FaceBatch {
namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

}  // namespace

std::vector<FaceHandle> write(TopologyStore& s, Plan p) {
    const auto existing = static_cast<std::uint32_t>(p.existing.size());
    const std::size_t rings = p.ring_end.size(), faces = p.face_end.size();
    for (std::size_t r = 0, begin = 0; r < rings; begin = p.ring_end[r++]) {
        if (p.ring_end[r] < begin || p.ring_end[r] > p.walk.size()) throw KernelError("face batch: rings out of order");
        if (p.ring_end[r] - begin < 2) throw KernelError("Wire requires at least 2 vertices");
    }
    for (std::size_t f = 0, r = 0; f < faces; r = p.face_end[f++])
        if (p.face_end[f] <= r || p.face_end[f] > rings) throw KernelError("face batch: a face without its outer ring");
    WritePlan plan;
    plan.reserve({p.new_points.size(), p.walk.size(), rings, faces, 0, 0, 0, 0}, p.walk.size());
    // New vertices first, numbered in the order of their first use.
    std::vector<std::uint32_t> made_as(p.new_points.size(), kNone);
    std::uint32_t made = 0;
    for (std::uint32_t v : p.walk) {
        if (v < existing) continue;
        if (v - existing >= p.new_points.size()) throw KernelError("face batch: a corner names no vertex");
        std::uint32_t& n = made_as[v - existing];
        if (n == kNone) {
            n = made++;
            plan.vertex(p.new_points[v - existing]);
        }
    }
    auto vertex = [&](std::uint32_t v) {
        return v < existing ? VertexRef::existing(p.existing[v]) : VertexRef::planned(made_as[v - existing]);
    };
    // Each ring as Wire::by_vertices makes it (the ring rule), over edges
    // shared with every edge made for sharing between the same two vertices.
    SharedEdges shared(p.walk.size());
    std::vector<EdgeUse> uses;
    std::vector<WireRef> wires;
    for (std::size_t f = 0, r = 0, begin = 0; f < faces; ++f) {
        interrupt::poll_every<8>(f);
        wires.clear();
        for (; r < p.face_end[f]; begin = p.ring_end[r++]) {
            const std::size_t n = p.ring_end[r] - begin;
            uses.clear();
            Wire::for_each_ring_edge(n, true, [&](std::size_t i, std::size_t j) {
                uses.push_back(shared.use(plan, vertex(p.walk[begin + i]), vertex(p.walk[begin + j])));
            });
            wires.push_back(plan.wire(uses, Wire::ring_edges(n, true).closed));
        }
        Dictionary dictionary;
        if (f < p.dictionaries.size()) dictionary.swap(p.dictionaries[f]);
        plan.face(wires.front(), std::span(wires).subspan(1), std::move(dictionary));
    }
    std::vector<FaceHandle> out;
    out.reserve(faces);  // before the write: nothing may fail after it
    const Written w = vf::write(s, std::move(plan));
    out.assign(w.faces.begin(), w.faces.end());
    return out;
}

}  // namespace vf::FaceBatch
