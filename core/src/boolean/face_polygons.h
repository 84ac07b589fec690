// A cell's faces copied out of the store as convex polygons, the input of the
// partition trees and of the clipping.
#pragma once

#include <vector>

#include "boolean/polygon_plane.h"
#include "topology/store.h"

namespace vf::Boolean {

// The faces as convex polygons, in list order: a convex face without holes
// gives itself, any other face its triangulation; a face without a normal
// gives nothing. Reads the store on the worker pool.
std::vector<ClipPolygon> face_polygons(const TopologyStore& s, const std::vector<FaceHandle>& faces);

}  // namespace vf::Boolean
