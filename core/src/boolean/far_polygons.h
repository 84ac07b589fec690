// Polygons that come nowhere near the other cell's faces lie wholly inside or
// outside it. When the other cell is closed, so that inside and outside are
// its own, all such polygons joined through shared vertices lie on one side:
// one point of the group's first polygon places the whole group, and the
// other cell's partition tree needs building only where the questions of
// the placement reach.
#pragma once

#include <cstdint>
#include <vector>

#include "boolean/bsp_tree.h"
#include "boolean/face_polygons.h"

namespace vf::Boolean {

inline constexpr std::uint32_t kNearBoundary = 0xffffffffu;

struct Placement {
    std::vector<std::uint32_t> group;  // per polygon: its group, or kNearBoundary
    std::vector<std::uint32_t> first;  // per group: its first polygon, whose point is walked
};

// `near` marks the polygons whose boxes meet (within 1e-9) a box of the
// other cell's polygons (near_boxes.h); the far ones are grouped through
// their corners' vertices with `by_vertices`, each on its own otherwise.
Placement place_polygons(const CellPolygons& cell, const std::vector<std::uint8_t>& near, bool by_vertices);

// What the other cell's tree will be asked: the boxes of the near polygons
// and the points of the groups' first polygons.
Bsp::Questions questions_of(const std::vector<ClipPolygon>& polygons, const Placement& placement);

}  // namespace vf::Boolean
