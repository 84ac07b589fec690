#include "boolean/far_polygons.h"

#include "boolean/face_links.h"
#include "boolean/polygon_piece.h"
#include "utilities/parallel.h"

namespace vf::Boolean {

Placement place_polygons(const CellPolygons& cell, const FaceBoxIndex& other, bool by_vertices) {
    const std::vector<ClipPolygon>& polygons = cell.polygons;
    const std::size_t count = polygons.size();
    std::vector<std::uint8_t> near(count);
    constexpr std::size_t kPolygonsPerTask = 512;
    parallel::for_each_in_pieces(count, kPolygonsPerTask,
                                 [&](std::size_t i) { near[i] = other.meets(Bsp::box_of(polygons[i].points)); });
    UnionFind groups(count);
    if (by_vertices) {
        // Far polygons sharing a vertex: each corner's vertex beside its
        // polygon, sorted, and each run of one vertex joined.
        std::vector<std::pair<TopologyId, std::uint32_t>> corners;
        corners.reserve(cell.corners.size());
        for (std::uint32_t i = 0; i < count; ++i) {
            if (near[i]) continue;
            for (std::uint32_t c = cell.corner_start[i]; c < cell.corner_start[i + 1]; ++c)
                corners.push_back({cell.corners[c].id, i});
        }
        parallel::sort(corners.begin(), corners.end());
        for (std::size_t c = 1; c < corners.size(); ++c)
            if (corners[c].first == corners[c - 1].first) groups.unite(corners[c].second, corners[c - 1].second);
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
