// Sending a cell's polygons through the other cell's partition tree: which
// parts of them lie outside it and which inside.
#pragma once

#include <utility>
#include <vector>

#include "boolean/bsp_tree.h"

namespace vf {

// Where a piece of a polygon lying on a face of the other cell goes: facing
// the same way as that face, or the other way, to the outside or the inside.
// The choice decides whether a face both cells share is kept once, twice or
// not at all. A piece lying in a face's plane but beside its faces is no part
// of the other cell's boundary and is placed like any point there.
struct CoplanarRule {
    bool same_facing_outside = true;
    bool opposite_facing_outside = false;
};

namespace Boolean {

// Sends one polygon down the tree, cutting it where it straddles a plane:
// (pieces outside the cell, pieces inside), each in depth-first order, front
// before back. An empty tree puts the whole polygon outside.
std::pair<std::vector<ClipPolygon>, std::vector<ClipPolygon>> split_face_by_bsp(const ClipPolygon& polygon,
                                                                                const BspTree& tree,
                                                                                CoplanarRule rule);

// The pieces of the polygons that lie outside (keep_outside) or inside the
// tree's cell, gathered in the order of the input list. The list is shared out
// among the pool's workers.
std::vector<ClipPolygon> clip_faces_to_bsp(const std::vector<ClipPolygon>& polygons, const BspTree& tree,
                                           bool keep_outside, CoplanarRule rule);

// The same with the polygons far from the tree's cell placed by groups
// (far_polygons.h): one walk per group, and the polygons near its boundary
// cut through the tree.
struct Placement;
std::vector<ClipPolygon> clip_faces_to_bsp(const std::vector<ClipPolygon>& polygons, const BspTree& tree,
                                           bool keep_outside, CoplanarRule rule, const Placement& placement);

}  // namespace Boolean
}  // namespace vf
