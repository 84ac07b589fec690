// Which boxes of two lists come near a box of the other list: the polygons
// of each cell that come within 1e-9 of a face of the other cell.
#pragma once

#include <cstdint>
#include <vector>

#include "utilities/point3.h"

namespace vf::Boolean {

struct NearBoxes {
    // Per box of `a`, whether it meets (within 1e-9) some box of `b`; per
    // box of `b` the same against `a`.
    std::vector<std::uint8_t> a, b;
    // Per box, whether it meets another box of its own list that is near:
    // where the pieces cut from near polygons can lie.
    std::vector<std::uint8_t> beside_a, beside_b;
};

// Both lists go on one uniform grid, and only boxes sharing a cell are
// compared, cells side by side on the pool.
NearBoxes near_boxes(const std::vector<BoundingBox>& a, const std::vector<BoundingBox>& b);

}  // namespace vf::Boolean
