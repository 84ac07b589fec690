// Point and vector arithmetic of the kernel. Sums are written out in a fixed
// order because several results are compared to the last bit: a dot product
// is (x-term + y-term) + z-term, a length sqrt((x^2 + y^2) + z^2).
#pragma once

#include <array>
#include <cmath>

#include "utilities/point3.h"

namespace vf {

namespace vec {

inline Point3 add(Point3 a, Point3 b) noexcept { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Point3 sub(Point3 a, Point3 b) noexcept { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Point3 scale(Point3 a, double k) noexcept { return {a.x * k, a.y * k, a.z * k}; }
inline double dot(Point3 a, Point3 b) noexcept { return (a.x * b.x + a.y * b.y) + a.z * b.z; }
inline Point3 cross(Point3 a, Point3 b) noexcept {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length_squared(Point3 a) noexcept { return dot(a, a); }
inline double length(Point3 a) noexcept { return std::sqrt(length_squared(a)); }
inline double distance(Point3 a, Point3 b) noexcept { return length(sub(a, b)); }
inline bool finite(Point3 a) noexcept { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

// Multiplied by the reciprocal of its length when that is finite and positive,
// else the zero vector (so a zero-length edge has no direction).
inline Point3 normalize_or_zero(Point3 a) noexcept {
    double r = 1.0 / length(a);
    if (std::isfinite(r) && r > 0.0) return scale(a, r);
    return {};
}

}  // namespace vec
}  // namespace vf
