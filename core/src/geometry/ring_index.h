// Even-odd tests of many points against fixed rings, without visiting every
// edge per point: the rings' edges, mapped once into a plane frame, are filed
// in rows by their extent along the frame's second axis, and a point visits
// only its row. Answers are those of Ring::contains, ring by ring.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "geometry/ring_geometry.h"

namespace vf::Ring {

class RingIndex {
public:
    RingIndex() = default;
    // `rings` in 3D, each closed from its last point to its first.
    RingIndex(const PlaneFrame& frame, const std::vector<std::vector<Point3>>& rings);

    // Inside the first ring and inside none of the others, each ring taken on
    // its own by the even-odd rule; `p` is already in the frame's coordinates.
    bool inside_first_and_no_other(std::pair<double, double> p) const;

private:
    struct Entry {
        double xi, yi, xj, yj;
        std::uint32_t ring;
    };
    // The row of a height: monotone in y, clamped to the rows.
    std::size_t row_of(double y) const {
        const double at = (y - low_) * rows_per_unit_;
        const std::size_t last = row_start_.size() - 2;
        if (!(at > 0.0)) return 0;
        if (at >= static_cast<double>(last)) return last;
        return static_cast<std::size_t>(at);
    }

    std::size_t ring_count_ = 0;
    double low_ = 0.0, high_ = 0.0, rows_per_unit_ = 0.0;
    std::vector<std::uint32_t> row_start_;  // rows + 1 offsets into entries_
    std::vector<Entry> entries_;
};

}  // namespace vf::Ring
