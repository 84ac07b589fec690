// Vector arithmetic over lists of numbers of any length. Each function reads
// its lists in one of three ways:
// - three components: items 0, 1 and 2 (`xyz`), a missing one 0.0, later ones
//   ignored (functions over Point3; the plain ones are in vec3.h);
// - every item: `length`, `quadrance` and the squares of `spread`;
// - pairwise over the longer list, a missing item 0.0: `add`, `subtract`,
//   `is_same`, and `sum` and `average` over the longest of their lists.
// No function fails: degenerate inputs give the zero vector, 0.0 or false, and
// NaN passes through the arithmetic (every comparison with it is false).
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "geometry/angles.h"
#include "utilities/point3.h"

namespace vf::VectorMath {

using Numbers = std::span<const double>;

Point3 xyz(Numbers v) noexcept;
// Each component divided by the length (not multiplied by its reciprocal: the
// last bits of several results depend on it); NaN components for zero.
Point3 over_length(Point3 a) noexcept;

std::vector<double> add(Numbers a, Numbers b);
std::vector<double> subtract(Numbers a, Numbers b);
// Item i is the sum of item i of every list, left to right; [] for no lists.
std::vector<double> sum(const std::vector<std::vector<double>>& vectors);
// `sum` divided by the number of lists, also where some lists are shorter.
std::vector<double> average(const std::vector<std::vector<double>>& vectors);

double quadrance(Numbers v) noexcept;
double length(Numbers v) noexcept;
// 1 - d^2 / (qa * qb): d the dot product of the three-component readings, qa and
// qb the quadrances of all items; 0.0 when either quadrance is zero.
double spread(Numbers a, Numbers b) noexcept;
// In degrees, from 0 to 180; 0.0 when either length is below 1e-10.
double angle(Point3 a, Point3 b) noexcept;

// Every component negated, so a zero one becomes -0.0.
Point3 reverse(Point3 a) noexcept;
// normalize_or_zero(a) * magnitude.
Point3 set_magnitude(Point3 a, double magnitude) noexcept;
// The normalised sum of the two directions; zero for a zero or opposite input.
Point3 bisect(Point3 a, Point3 b) noexcept;

// The unit directions' dot product d against the tolerance: d > 1 - tolerance,
// respectively d < tolerance - 1; false for a zero vector.
bool is_parallel(Point3 a, Point3 b, double tolerance) noexcept;
bool is_anti_parallel(Point3 a, Point3 b, double tolerance) noexcept;
// |a x b|^2 < tolerance^2, with the cross product not normalised.
bool is_collinear(Point3 a, Point3 b, double tolerance) noexcept;
// |a_i - b_i| <= tolerance at every position of the pairwise reading.
bool is_same(Numbers a, Numbers b, double tolerance) noexcept;

// "xy", "xz" or "yz" (any letter case) give those two components, any other
// text all three.
std::vector<double> coordinates(Point3 p, std::string_view output_type);

}  // namespace vf::VectorMath
