// The boxes of a cell's faces on a uniform grid, to tell quickly whether a
// box comes near the cell's boundary at all.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "topology/store.h"
#include "utilities/vec3.h"

namespace vf {

class FaceBoxIndex {
public:
    FaceBoxIndex() = default;
    explicit FaceBoxIndex(std::vector<BoundingBox> boxes);
    // True when the box meets (within 1e-9) the box of some face.
    bool meets(const BoundingBox& box) const;

private:
    std::array<std::int64_t, 3> cell_of(double x, double y, double z) const;
    std::vector<BoundingBox> boxes_;
    double cell_ = 1.0;
    Point3 origin_;
    std::vector<std::uint32_t> large_;  // boxes over too many cells, always tested
    std::vector<std::pair<std::uint64_t, std::uint32_t>> entries_;  // (cell key, box), sorted
};

}  // namespace vf
