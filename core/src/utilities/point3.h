// A point or vector of three 64-bit floats, and an axis-aligned box.
#pragma once

#include <array>

namespace vf {

struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    friend bool operator==(const Point3&, const Point3&) = default;
};

// minimum x, minimum y, minimum z, maximum x, maximum y, maximum z
using BoundingBox = std::array<double, 6>;

}  // namespace vf
