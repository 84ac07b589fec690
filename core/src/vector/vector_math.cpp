/*
 * Adds, averages, measures and compares vectors given as number lists of any length or as points.
 * Wherever two lists are walked together, items are read through one accessor that yields 0.0 past
 * the end, so lengths need not match. The parallel tests share a helper that turns away zero
 * vectors before dividing by a length. Nothing here keeps state, so calls may come in any order.
 */
#include "vector/vector_math.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "utilities/ascii_case.h"
#include "utilities/vec3.h"

namespace vf::VectorMath {

namespace {

double item(Numbers v, std::size_t i) noexcept { return i < v.size() ? v[i] : 0.0; }

template <class Op>
std::vector<double> pairwise(Numbers a, Numbers b, Op op) {
    // The longer list sets the size: [1, 2] and [10, 20, 30] add to [11, 22, 30], and subtract to
    // [-9, -18, -30].
    const std::size_t n = std::max(a.size(), b.size());
    std::vector<double> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = op(item(a, i), item(b, i));
    return out;
}

// The dot product of the two unit directions, or nothing for a zero vector.
bool unit_dot(Point3 a, Point3 b, double& d) noexcept {
    // Squares are compared with zero, so a vector so short that its squares underflow counts as
    // zero too. On false, d is left as it was.
    const double qa = vec::length_squared(a), qb = vec::length_squared(b);
    if (qa == 0.0 || qb == 0.0) return false;
    d = vec::dot(over_length(a), over_length(b));
    return true;
}

}  // namespace

Point3 xyz(Numbers v) noexcept { return {item(v, 0), item(v, 1), item(v, 2)}; }

Point3 over_length(Point3 a) noexcept {
    const double l = vec::length(a);
    return {a.x / l, a.y / l, a.z / l};
}

std::vector<double> add(Numbers a, Numbers b) {
    return pairwise(a, b, [](double x, double y) { return x + y; });
}

std::vector<double> subtract(Numbers a, Numbers b) {
    return pairwise(a, b, [](double x, double y) { return x - y; });
}

std::vector<double> sum(const std::vector<std::vector<double>>& vectors) {
    std::size_t n = 0;
    for (const auto& v : vectors) n = std::max(n, v.size());
    std::vector<double> out(n, 0.0);
    for (const auto& v : vectors)
        for (std::size_t i = 0; i < v.size(); ++i) out[i] += v[i];
    return out;
}

std::vector<double> average(const std::vector<std::vector<double>>& vectors) {
    std::vector<double> out = sum(vectors);
    // With no lists the count is 0, but the sum is then empty and nothing is divided. [2, 4] and
    // [6] average to [4, 2].
    const double count = static_cast<double>(vectors.size());
    for (double& x : out) x /= count;
    return out;
}

double quadrance(Numbers v) noexcept {
    double q = 0.0;
    for (double x : v) q += x * x;
    return q;
}

double length(Numbers v) noexcept { return std::sqrt(quadrance(v)); }

double spread(Numbers a, Numbers b) noexcept {
    const double qa = quadrance(a), qb = quadrance(b);
    if (qa == 0.0 || qb == 0.0) return 0.0;
    // Items past the third enlarge the quadrances but not d, so [0, 0, 0, 1] against itself gives
    // 1.0, not 0.0.
    const double d = vec::dot(xyz(a), xyz(b));
    return 1.0 - d * d / (qa * qb);
}

double angle(Point3 a, Point3 b) noexcept {
    const double la = vec::length(a), lb = vec::length(b);
    if (la < 1e-10 || lb < 1e-10) return 0.0;
    // Rounding can push the quotient just past 1, where acos would return NaN, hence the clamp
    // below.
    const double t = vec::dot(a, b) / (lb * la);
    // std::clamp keeps a NaN, so a NaN component gives a NaN angle.
    return std::acos(std::clamp(t, -1.0, 1.0)) * kDegrees;
}

Point3 reverse(Point3 a) noexcept { return {-a.x, -a.y, -a.z}; }

Point3 set_magnitude(Point3 a, double magnitude) noexcept {
    // A negative magnitude turns the direction round.
    return vec::scale(vec::normalize_or_zero(a), magnitude);
}

Point3 bisect(Point3 a, Point3 b) noexcept {
    const double qa = vec::length_squared(a), qb = vec::length_squared(b);
    if (qa == 0.0 || qb == 0.0) return {};
    const Point3 s = vec::add(over_length(a), over_length(b));
    // Opposite directions cancel here, and dividing by that zero length would give NaN.
    if (vec::length_squared(s) == 0.0) return {};
    return over_length(s);
}

bool is_parallel(Point3 a, Point3 b, double tolerance) noexcept {
    double d = 0.0;
    // A tolerance of 0.01 accepts d above 0.99, about 8 degrees apart.
    return unit_dot(a, b, d) && d > 1.0 - tolerance;
}

bool is_anti_parallel(Point3 a, Point3 b, double tolerance) noexcept {
    double d = 0.0;
    return unit_dot(a, b, d) && d < tolerance - 1.0;
}

bool is_collinear(Point3 a, Point3 b, double tolerance) noexcept {
    // Lengths matter: perpendicular vectors 0.001 long have a cross product of length 1e-6 and
    // pass with a tolerance of 1e-5.
    return vec::length_squared(vec::cross(a, b)) < tolerance * tolerance;
}

bool is_same(Numbers a, Numbers b, double tolerance) noexcept {
    const std::size_t n = std::max(a.size(), b.size());
    // The test is written as a negated <= so that a NaN difference counts as unequal.
    for (std::size_t i = 0; i < n; ++i)
        if (!(std::fabs(item(a, i) - item(b, i)) <= tolerance)) return false;
    return true;
}

std::vector<double> coordinates(Point3 p, std::string_view output_type) {
    // ASCII lower-casing is enough: no other character lower-cases to x, y or z.
    const std::string lower = ascii_lower(std::string(output_type));
    if (lower == "xy") return {p.x, p.y};
    if (lower == "xz") return {p.x, p.z};
    if (lower == "yz") return {p.y, p.z};
    return {p.x, p.y, p.z};
}

}  // namespace vf::VectorMath
