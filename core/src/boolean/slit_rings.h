// A joined ring that walks an edge there and back: a hole reached along a
// slit, or two outlines joined by one. It is split there into loops, and the
// loops into faces.
#pragma once

#include <cstdint>
#include <vector>

#include "utilities/point3.h"

namespace vf::Boolean {

using Loops = std::vector<std::vector<std::uint32_t>>;

// The faces the ring's loops make, each as its outline followed by the holes
// inside it; a ring without a slit is one face of one loop, and a ring (or
// loop) that only walks out to corners and straight back (spikes) encloses
// nothing and makes no face. Corners are indices into `points`; `n` is the
// normal of the ring's plane.
std::vector<Loops> faces_of_ring(std::vector<std::uint32_t> ring, const std::vector<Point3>& points, Point3 n);

}  // namespace vf::Boolean
