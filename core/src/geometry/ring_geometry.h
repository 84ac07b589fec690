// Measures of point lists (a wire's vertex ring, a face's vertices). The
// kernel measures copy the coordinates out of the store and compute here with
// no table lock held.
//
// Far from the origin a product of absolute coordinates loses the digits that
// tell one point from the next, so every sum of products here is taken
// relative to a point of the list (its first, unless that is not finite), and
// a mean is that point plus the mean offset. With the first point at the
// origin both forms are the same to the bit.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "utilities/vec3.h"

namespace vf::Ring {

// A coordinate of magnitude m is only known to half a unit in its last place,
// at most m * 2^-53. A fixed threshold that tells zero from non-zero (an area,
// a distance from a plane) grows to this many times m where that rounding can
// reach further; this is a few times the first-order bound of what the
// rounding of the inputs can do to each measure below.
inline constexpr double kRoundingPerMagnitude = 0x1p-50;

// The largest absolute coordinate; NaNs are passed over, 0 for an empty list.
double magnitude(std::span<const Point3> points);
double magnitude(Point3 p);

// Newell's sum over consecutive pairs and the closing pair, taken relative to
// the first point: twice the area vector of a planar ring; zero for fewer than
// 3 points. Also the ring's magnitude and the length of its walk, closing pair
// included, in the 1-norm (which bounds the usual length from above).
struct NewellSum {
    Point3 vector;
    double magnitude = 0.0;
    double walk = 0.0;
};
NewellSum newell(std::span<const Point3> ring);
Point3 newell_vector(std::span<const Point3> ring);
// Below this length a Newell vector is no direction: 1e-10, or the most the
// rounding of the ring's coordinates can make of a ring with no area.
double zero_area_threshold(const NewellSum& sum);
// Unit normal by Newell's method over consecutive pairs and the closing pair
// (last, first); none for fewer than 3 points or a length below
// zero_area_threshold (1e-10 near the origin).
std::optional<Point3> newell_normal(std::span<const Point3> ring);
// Area enclosed by the ring, measured along its own Newell normal: never
// negative, +0.0 when the ring has no normal.
double enclosed_area(std::span<const Point3> ring);
// Half the ring's summed cross products (relative to its first point) along
// the unit vector n: positive when the ring runs counter-clockwise seen from
// the tip of n. 0 for fewer than 3 points.
double signed_area(std::span<const Point3> ring, Point3 n);
// Whether a hole runs the same way round as its outline (in an oriented face
// the holes run against it): its normal against the outline's Newell vector;
// false for a hole without a normal.
bool same_way_round(std::span<const Point3> outline, std::span<const Point3> hole);
// Plain mean; the origin for an empty list.
Point3 mean(std::span<const Point3> points);
// Extent per axis, starting from the first point; a NaN coordinate never
// replaces a bound. Six zeros for an empty list.
BoundingBox bounds(std::span<const Point3> points);

// How far from a plane through a ring a point may lie and still count as in
// it: 1e-10, or more when the coordinates reach `magnitude` and their rounding
// can carry a point further. `leverage` says how strongly the ring's shape
// amplifies that rounding through its normal (1 for a plane known exactly).
double plane_slack(double magnitude, double leverage);
// The leverage of a ring on its Newell normal over distances up to its own
// size: 1 + walk^2 / (4 |Newell vector|) (1 for a vector of no length).
double normal_leverage(const NewellSum& sum);

// A plane through `origin` with unit normal `n`, and in-plane axes u, v.
struct PlaneFrame {
    Point3 origin;
    Point3 u;
    Point3 v;
    static PlaneFrame make(Point3 origin, Point3 n);
    // In-plane coordinates of p relative to the origin.
    std::pair<double, double> map(Point3 p) const;
};
// Even-odd test of the mapped point against the ring (closed from last to first).
bool contains(const PlaneFrame& frame, std::span<const Point3> ring, std::pair<double, double> p);

}  // namespace vf::Ring
