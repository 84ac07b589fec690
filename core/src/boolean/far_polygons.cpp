#include "boolean/far_polygons.h"

#include "boolean/polygon_piece.h"
#include "utilities/flat_hash.h"
#include "utilities/parallel.h"
#include "utilities/union_find.h"

namespace vf::Boolean {

Placement place_polygons(const CellPolygons& cell, const std::vector<std::uint8_t>& near, bool by_vertices) {
    const std::size_t count = cell.polygons.size();
    UnionFind groups(count);
    if (by_vertices) {
        // Far polygons sharing a vertex: each vertex remembers the first far
        // polygon met there, and later ones join it. A cell's vertices
        // mostly sit together in their table: a direct table over their
        // index range serves, else a hash map.
        std::uint32_t lo = 0xffffffffu, hi = 0;
        for (VertexHandle v : cell.corners) lo = std::min(lo, v.index), hi = std::max(hi, v.index);
        auto join_at = [&](const auto& first_at) {
            for (std::uint32_t i = 0; i < count; ++i) {
                if (near[i]) continue;
                for (std::uint32_t c = cell.corner_start[i]; c < cell.corner_start[i + 1]; ++c) {
                    std::uint32_t& first = first_at(cell.corners[c]);
                    if (first == kNearBoundary) first = i;
                    else groups.unite(i, first);
                }
            }
        };
        if (!cell.corners.empty() && std::size_t(hi - lo) < 4 * cell.corners.size() + 64) {
            // One slot per index: handles of one index with different
            // identifiers cannot both be live, and a stale one was refused
            // when the faces were read.
            std::vector<std::uint32_t> slots(std::size_t(hi - lo) + 1, kNearBoundary);
            join_at([&](VertexHandle v) -> std::uint32_t& { return slots[v.index - lo]; });
        } else {
            FlatHashMap<VertexHandle, std::uint32_t> slots(cell.corners.size());
            join_at([&](VertexHandle v) -> std::uint32_t& {
                if (std::uint32_t* found = slots.find(v)) return *found;
                slots.insert_or_assign(v, kNearBoundary);
                return *slots.find(v);
            });
        }
    }
    Placement out;
    out.group.assign(count, kNearBoundary);
    std::vector<std::uint32_t> number(count, kNearBoundary);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (near[i]) continue;
        std::uint32_t& g = number[groups.find(i)];
        if (g == kNearBoundary) {
            g = static_cast<std::uint32_t>(out.first.size());
            out.first.push_back(i);
        }
        out.group[i] = g;
    }
    return out;
}

Bsp::Questions questions_of(const std::vector<ClipPolygon>& polygons, const Placement& placement) {
    Bsp::Questions q;
    for (std::size_t i = 0; i < polygons.size(); ++i)
        if (placement.group[i] == kNearBoundary) q.boxes.push_back(Bsp::box_of(polygons[i].points));
    q.points.reserve(placement.first.size());
    for (std::uint32_t i : placement.first) q.points.push_back(Bsp::mean_of(polygons[i].points));
    return q;
}

}  // namespace vf::Boolean
