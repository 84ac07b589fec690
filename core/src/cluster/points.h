// What the clustering methods share about their plain list of points: the
// 32-bit numbering and the squared distance they all measure by.
#pragma once

#include <cstddef>
#include <cstdint>

#include "utilities/errors.h"
#include "utilities/point3.h"

namespace vf::Cluster {

// Labels are signed 32-bit numbers, so at most that many points.
inline constexpr std::size_t kMaxPoints = 0x7FFFFFFFu;

// Refuses a list too long to number, before anything is allocated for it.
inline void check_point_count(std::size_t n) {
    if (n > kMaxPoints) throw KernelError("Too many points to cluster (at most 2147483647)");
}

// dx² + dy² + dz², summed in that order.
inline double squared_distance(const Point3& a, double bx, double by, double bz) noexcept {
    const double dx = a.x - bx, dy = a.y - by, dz = a.z - bz;
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace vf::Cluster
