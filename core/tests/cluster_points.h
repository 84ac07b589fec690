// Point lists for the clustering tests.
#pragma once

#include <initializer_list>
#include <limits>
#include <vector>

#include "utilities/point3.h"

namespace vf::testing {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

// Points on the x axis.
inline std::vector<Point3> on_x(std::initializer_list<double> xs) {
    std::vector<Point3> out;
    for (double x : xs) out.push_back({x, 0, 0});
    return out;
}

}  // namespace vf::testing
