// The offset of a closed ring of copied points within its own plane.
#pragma once

#include <vector>

#include "utilities/vec3.h"

namespace vf::Ring {

// Every point moved `distance` to the left of the ring's walk, left meaning
// n x (edge direction) for the unit plane normal n: inwards for a ring that
// runs counter-clockwise seen from the tip of n. A corner moves along the unit
// bisector m of its two edge normals by distance / max(|m . e|, 0.001) (e the
// incoming edge's normal), or by the plain distance when that would exceed
// |miter_limit * distance|. A zero-length edge borrows the normal of the
// nearest edge before it around the ring; a ring without any extent stays as
// it is. The points keep their offset from the plane.
std::vector<Point3> offset_in_plane(const std::vector<Point3>& ring, Point3 n, double distance, double miter_limit);

}  // namespace vf::Ring
