// Which boxes of two lists come near a box of the other list: the polygons
// of each cell that come within 1e-9 of a face of the other cell.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "utilities/point3.h"

namespace vf::Boolean {

// Per box of `a`, whether it meets (within 1e-9) some box of `b`, and per
// box of `b` the same against `a`. Both lists go on one uniform grid, and
// only boxes sharing a cell are compared, cells side by side on the pool.
std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>> near_boxes(const std::vector<BoundingBox>& a,
                                                                           const std::vector<BoundingBox>& b);

}  // namespace vf::Boolean
