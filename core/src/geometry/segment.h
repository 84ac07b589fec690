// Points, parameters and crossings of a straight segment from a to b, on
// copied coordinates. The parameter t of a point is its fraction of the way
// from a to b. Operation orders are fixed (results are compared to the bit).
#pragma once

#include <cmath>
#include <optional>

#include "utilities/vec3.h"

namespace vf::segment {

// a + t * (b - a) per component; t is not clamped.
inline Point3 point_at(Point3 a, Point3 b, double t) noexcept {
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

// min(1, max(0, t)), written so that a NaN stays NaN.
inline double clamp01(double t) noexcept { return t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t); }

// Parameter of the point of the segment closest to p. A zero-length segment
// gives 0 without dividing; a NaN projection fails both tests and stays NaN.
inline double closest_parameter(Point3 a, Point3 b, Point3 p) noexcept {
    const Point3 d = vec::sub(b, a);
    const double q = vec::dot(vec::sub(p, a), d);
    if (0.0 >= q) return 0.0;
    const double dd = vec::dot(d, d);
    if (q >= dd) return 1.0;
    return q / dd;
}

// The left perpendicular of a-b in the XY plane: the unit direction's XY part
// normalised again, turned a quarter to the left, (-py, px, 0); (0, 0, 0), all
// zeros positive, for a vertical or zero-length segment.
inline Point3 xy_normal(Point3 a, Point3 b) noexcept {
    const Point3 u = vec::normalize_or_zero(vec::sub(b, a));
    const Point3 p = vec::normalize_or_zero(Point3{u.x, u.y, 0.0});
    if (p.x == 0.0 && p.y == 0.0) return Point3{};
    return Point3{-p.y, p.x, 0.0};
}

// Distance from p to the line through `origin` along the unit vector u; for
// the zero vector u, the distance to `origin` itself.
inline double distance_to_line(Point3 p, Point3 origin, Point3 u) noexcept {
    const Point3 v = vec::sub(p, origin);
    return vec::length(vec::sub(v, vec::scale(u, vec::dot(v, u))));
}

// Parameters of the crossing of two lines in the XY plane, t along a1-b1 and
// u along a2-b2.
struct Crossing {
    double t;
    double u;
};

// The lines through two segments in the XY plane: none when |cross(d1, d2)|
// is below `tolerance` (the unnormalised cross product, so the test scales
// with both lengths) or exactly zero, so a tolerance of 0 or below never
// divides by zero.
inline std::optional<Crossing> crossing_2d(Point3 a1, Point3 b1, Point3 a2, Point3 b2, double tolerance) noexcept {
    const double d1x = b1.x - a1.x, d1y = b1.y - a1.y;
    const double d2x = b2.x - a2.x, d2y = b2.y - a2.y;
    const double den = d1x * d2y - d1y * d2x;
    if (std::fabs(den) < tolerance || den == 0.0) return std::nullopt;
    const double wx = a1.x - a2.x, wy = a1.y - a2.y;
    return Crossing{(d2x * wy - d2y * wx) / den, (d1x * wy - d1y * wx) / den};
}

// The point at parameter t of a1-b1 in x and y, z interpolated along it; none
// unless all three coordinates are finite.
inline std::optional<Point3> finite_point_at(Point3 a, Point3 b, double t) noexcept {
    const Point3 p = point_at(a, b, t);
    if (!(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))) return std::nullopt;
    return p;
}

}  // namespace vf::segment
