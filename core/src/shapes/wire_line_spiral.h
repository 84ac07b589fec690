// Open wires computed from formulas: a straight line of one edge and a conical
// helix. Both make one new vertex per point (an origin vertex of the caller is
// never part of the result) and join them with Wire::by_vertices, open.
#pragma once

#include <cstdint>

#include "topology/store.h"

namespace vf::Wire {

// From `origin` to origin + length * unit(direction); a direction without a
// finite unit (zero, or non-finite) gives two vertices at the origin.
WireHandle line(TopologyStore& s, const Point3& origin, double length, const Point3& direction);

// turns * sides segments from radius_a at the origin's height to radius_b at
// `height` above it, counter-clockwise seen from +z unless `clockwise`. Zero
// segments are refused ("Wire requires at least 2 vertices"), more than
// shape::kMaxCount points too, both before any record is made.
WireHandle spiral(TopologyStore& s, const Point3& origin, double radius_a, double radius_b, double height,
                  std::uint64_t turns, std::uint64_t sides, bool clockwise);

}  // namespace vf::Wire
