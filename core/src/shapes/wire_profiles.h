// Parametric outlines: closed wires of new vertices in the plane z = origin.z.
// Polygon profiles take the lower-left reference corner, curved profiles their
// centre. Sizes are used as given: zero, negative and non-finite sizes build
// degenerate or mirrored outlines. Counts below a profile's minimum are raised
// to it; counts above shape::kMaxCount are refused before any record is made.
#pragma once

#include <cstdint>

#include "topology/store.h"

namespace vf {

// Where an outline stands relative to the point it is given.
enum class Placement { LowerLeft, Center };

}  // namespace vf

namespace vf::Wire {

WireHandle rectangle(TopologyStore& s, const Point3& origin, double width, double length);
// A rectangle whose lower-left corner (LowerLeft) or centre (Center) is `at`.
WireHandle rectangle(TopologyStore& s, const Point3& at, double width, double length, Placement placement);
WireHandle trapezoid(TopologyStore& s, const Point3& origin, double width_a, double width_b, double offset_a,
                     double offset_b, double length);
WireHandle l_shape(TopologyStore& s, const Point3& origin, double width, double length, double a, double b);
WireHandle t_shape(TopologyStore& s, const Point3& origin, double width, double length, double a, double b);
// One arm thickness `c` for both arms; the opening faces +x.
WireHandle c_shape(TopologyStore& s, const Point3& origin, double width, double length, double a, double c);
WireHandle i_shape(TopologyStore& s, const Point3& origin, double width, double length, double a, double b,
                   double c);
WireHandle cross_shape(TopologyStore& s, const Point3& origin, double width, double length, double a, double b);

// Regular polygon of max(sides, 3) vertices, the first on +x, counter-clockwise.
WireHandle circle(TopologyStore& s, const Point3& centre, std::uint64_t sides, double radius);
// max(sides, 3) segments from from_angle to to_angle (degrees). All n + 1 points
// become vertex records; a closed full turn leaves the repeated last one out of
// the wire.
WireHandle ellipse(TopologyStore& s, const Point3& centre, std::uint64_t sides, bool close, double width,
                   double length, double from_angle, double to_angle);
// 2 * max(rays, 3) points alternating radius_a and radius_b, the first towards -y.
WireHandle star(TopologyStore& s, const Point3& centre, std::uint64_t rays, double radius_a, double radius_b);
// Superellipse of max(sides, 4) vertices; exponent 2 is a circle.
WireHandle squircle(TopologyStore& s, const Point3& centre, std::uint64_t sides, double radius, double exponent);

}  // namespace vf::Wire
