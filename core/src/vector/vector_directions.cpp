/*
 * Names directions, converts between vectors and angles, and builds the matrix that rotates one
 * direction onto another. The functions keep no mutable state, so they can be called in any order.
 * Naming snaps small components to exact zeros before testing signs; both angle readers share one
 * azimuth helper. Alignment handles zero, parallel and opposite inputs first, because the general
 * formula divides by a quantity that vanishes for opposite directions.
 */
#include "vector/vector_directions.h"

#include <algorithm>
#include <cmath>

#include "utilities/vec3.h"

namespace vf::VectorMath {

namespace {

// Tolerance snapping of a normalised component.
double snapped(double c, double tolerance) noexcept { return std::fabs(c) > tolerance ? c : 0.0; }

const char* horizontal_name(double x, double y) noexcept {
    // The exact comparisons with zero rely on the caller having snapped x and y; an empty result
    // means neither has a horizontal part.
    if (x == 0.0 && y > 0.0) return "North";
    if (x == 0.0 && y < 0.0) return "South";
    if (y == 0.0 && x > 0.0) return "East";
    if (y == 0.0 && x < 0.0) return "West";
    if (x > 0.0 && y > 0.0) return "Northeast";
    if (x < 0.0 && y > 0.0) return "Northwest";
    if (x < 0.0 && y < 0.0) return "Southwest";
    if (x > 0.0 && y < 0.0) return "Southeast";
    return "";
}

// atan2(East, North) in degrees, in [0, 360]; 0.0 for a vertical vector.
double heading(Point3 v) noexcept {
    if (std::fabs(v.x) < 1e-10 && std::fabs(v.y) < 1e-10) return 0.0;
    // East goes first, so angles run clockwise from North: West gives atan2(-1, 0) = -90, then
    // 270. A tiny negative angle can round up to 360.0 itself.
    double a = std::atan2(v.x, v.y) * kDegrees;
    if (a < 0.0) a += 360.0;
    return a;
}

// The half turn about the unit axis k: 2 k k^T - I.
Matrix4 half_turn(Point3 k) noexcept {
    const double c[3] = {k.x, k.y, k.z};
    Matrix4 m = MatrixUtil::identity();
    // Only the upper 3x3 block is overwritten. For k = Up the diagonal becomes -1, -1, 1.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[4 * i + j] = 2.0 * c[i] * c[j] - (i == j ? 1.0 : 0.0);
    return m;
}

// The unit axis perpendicular to the unit vector `a` closest to Up; for an `a`
// closer to vertical than 45 degrees, the one closest to North.
Point3 perpendicular_axis(Point3 a) noexcept {
    // Switching reference at 45 degrees keeps the difference below at least sqrt(0.5) long, so
    // normalising it is well conditioned.
    const Point3 ref = a.z * a.z > 0.5 ? kNorth : kUp;
    return over_length(vec::sub(ref, vec::scale(a, vec::dot(ref, a))));
}

}  // namespace

const std::array<const char*, 27>& compass_names() noexcept {
    static constexpr std::array<const char*, 27> names{
        "Origin",        "Up",           "Down",          "North",          "Northeast",      "East",
        "Southeast",     "South",        "Southwest",     "West",           "Northwest",      "Up_North",
        "Up_Northeast",  "Up_East",      "Up_Southeast",  "Up_South",       "Up_Southwest",   "Up_West",
        "Up_Northwest",  "Down_North",   "Down_Northeast", "Down_East",     "Down_Southeast", "Down_South",
        "Down_Southwest", "Down_West",   "Down_Northwest",
    };
    return names;
}

std::optional<std::string> compass_direction(Numbers v, double tolerance) {
    if (v.size() != 3) return std::nullopt;
    const Point3 p = xyz(v);
    // This tests the raw components, while the snapping below applies the same tolerance after
    // division by the length. With tolerance 0.01, (3, 0.001, 4) becomes (0.6, 0, 0.8), hence
    // "Up_East".
    if (std::fabs(p.x) <= tolerance && std::fabs(p.y) <= tolerance && std::fabs(p.z) <= tolerance) return "Origin";
    const double l = vec::length(p);
    const double x = snapped(p.x / l, tolerance), y = snapped(p.y / l, tolerance), z = snapped(p.z / l, tolerance);
    const std::string horizontal = horizontal_name(x, y);
    if (z > 0.0) return horizontal.empty() ? "Up" : "Up_" + horizontal;
    if (z < 0.0) return horizontal.empty() ? "Down" : "Down_" + horizontal;
    return horizontal;
}

double compass_angle(Point3 v) noexcept {
    if (vec::length(v) < 1e-10) return 0.0;
    return heading(v);
}

std::pair<double, double> azimuth_altitude(Point3 v) noexcept {
    const double l = vec::length(v);
    if (l < 1e-10) return {0.0, 0.0};
    // z / l cannot leave [-1, 1] but by rounding; asin would give NaN there.
    const double altitude = std::asin(std::clamp(v.z / l, -1.0, 1.0)) * kDegrees;
    return {heading(v), altitude};
}

Point3 by_azimuth_altitude(double azimuth, double altitude) noexcept {
    const double az = azimuth * kRadians, alt = altitude * kRadians;
    // cos(alt) is the horizontal share, split between East and North by the azimuth.
    return {std::cos(alt) * std::sin(az), std::cos(alt) * std::cos(az), std::sin(alt)};
}

Matrix4 alignment_matrix(Point3 a, Point3 b) noexcept {
    const double qa = vec::length_squared(a), qb = vec::length_squared(b);
    if (qa == 0.0 || qb == 0.0) return MatrixUtil::identity();
    const Point3 ua = over_length(a), ub = over_length(b);
    const double c = vec::dot(ua, ub);
    if (std::fabs(c - 1.0) < 1e-8) return MatrixUtil::identity();
    // Here the cross product nearly vanishes and 1 + c nears zero, so neither gives a usable axis
    // or factor.
    if (std::fabs(c + 1.0) < 1e-8) return half_turn(perpendicular_axis(ua));
    const Point3 v = vec::cross(ua, ub);
    const double f = 1.0 / (1.0 + c);
    const double x = v.x, y = v.y, z = v.z;
    // Read by rows and applied to column vectors: East to North has v = (0, 0, 1), c = 0, f = 1,
    // and the first column becomes (0, 1, 0).
    return {
        1.0 - (y * y + z * z) * f, -z + x * y * f,            y + x * z * f,             0.0,
        z + x * y * f,             1.0 - (x * x + z * z) * f, -x + y * z * f,            0.0,
        -y + x * z * f,            x + y * z * f,             1.0 - (x * x + y * y) * f, 0.0,
        0.0,                       0.0,                       0.0,                       1.0,
    };
}

}  // namespace vf::VectorMath
