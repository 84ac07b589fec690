// Rounded corners: each corner of a wire replaced by a circular arc in the XY
// plane at the corner's height, tangent to both edges that meet there.
#pragma once

#include <cstdint>

#include "topology/store.h"

namespace vf::Wire {

// Every corner of a closed wire, and every inner corner of an open one,
// becomes max(segments, 2) + 1 new vertices on an arc of `radius`. Corners
// that run straight through or fold back (within 0.01 rad), and corners with
// a neighbour at their own position or without a finite angle, are kept as
// they are. A wire of fewer than three vertices is returned itself. The radius
// is not limited by the edge lengths. A non-finite radius, or more than
// shape::kMaxCount vertices in the result, is refused before any record is
// made.
WireHandle fillet(TopologyStore& s, WireHandle w, double radius, std::uint64_t segments);

}  // namespace vf::Wire
