// Measures of point lists (a wire's vertex ring, a face's vertices). The
// kernel measures copy the coordinates out of the store and compute here with
// no table lock held.
#pragma once

#include <optional>
#include <vector>

#include "utilities/vec3.h"

namespace vf::Ring {

// Newell's sum over consecutive pairs and the closing pair: twice the area
// vector of a planar ring, whatever its size; zero for fewer than 3 points.
Point3 newell_vector(const std::vector<Point3>& ring);
// Unit normal by Newell's method over consecutive pairs and the closing pair
// (last, first); none for fewer than 3 points or a length below 1e-10.
std::optional<Point3> newell_normal(const std::vector<Point3>& ring);
// Area enclosed by the ring, measured along its own Newell normal: never
// negative, +0.0 when the ring has no normal.
double enclosed_area(const std::vector<Point3>& ring);
// Half the ring's summed cross products along the unit vector n: positive when
// the ring runs counter-clockwise seen from the tip of n. 0 for fewer than 3 points.
double signed_area(const std::vector<Point3>& ring, Point3 n);
// Plain mean; the origin for an empty list.
Point3 mean(const std::vector<Point3>& points);
// Extent per axis, starting from the first point; a NaN coordinate never
// replaces a bound. Six zeros for an empty list.
BoundingBox bounds(const std::vector<Point3>& points);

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
bool contains(const PlaneFrame& frame, const std::vector<Point3>& ring, std::pair<double, double> p);

}  // namespace vf::Ring
