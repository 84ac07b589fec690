/*
 * Computes the corner points of parametric outlines and turns them into wires. Straight-edged
 * profiles write their corners as offsets from one reference point and pass them to polygon, which
 * closes the outline. Curved profiles first raise and bound their count, then sample angles inside
 * shape::making, to which they give the number of records they need. Every path ends in
 * shape::wire_through except ellipse, which adds its vertices itself because it may leave the last
 * one out of the wire.
 */
#include "shapes/wire_profiles.h"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "shapes/shape_build.h"
#include "topology/wire.h"

namespace vf::Wire {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kDegree = 0.017453292519943295;

using Offsets = std::initializer_list<std::pair<double, double>>;

// Corners at origin + (dx, dy, 0). The rectangle, L and C profiles take the
// origin itself as their first corner (so a -0.0 coordinate survives there);
// every other corner is computed as origin + offset.
WireHandle polygon(TopologyStore& s, const Point3& o, Offsets offsets, bool first_is_origin) {
    std::vector<Point3> points = shape::reserved<Point3>(offsets.size());
    for (const auto& [dx, dy] : offsets) points.push_back({o.x + dx, o.y + dy, o.z + 0.0});
    // Differs from the sum only in the sign of a zero: with o.x = -0.0 this corner keeps -0.0,
    // while a later corner with dx = 0 gets -0.0 + 0 = +0.0. The offsets must not be empty here.
    if (first_is_origin) points.front() = o;
    return shape::wire_through(s, points, true);
}

// +1 for +0 and positive values, -1 for -0 and negative ones, NaN for NaN.
double sign_of(double v) {
    // signbit answers for a NaN too, so without this test a NaN would come out as 1 or -1.
    if (std::isnan(v)) return v;
    return std::signbit(v) ? -1.0 : 1.0;
}

}  // namespace

WireHandle rectangle(TopologyStore& s, const Point3& o, double w, double l) {
    return polygon(s, o, {{0, 0}, {w, 0}, {w, l}, {0, l}}, true);
}

WireHandle rectangle(TopologyStore& s, const Point3& at, double w, double l, Placement placement) {
    if (placement == Placement::LowerLeft) return rectangle(s, at, w, l);
    // With w = 4, l = 2 and at = (1, 1) the corner is (-1, 0) and the opposite one (3, 2), which
    // leaves `at` in the middle. A negative size mirrors the outline about the same centre.
    return rectangle(s, Point3{at.x + w * -0.5, at.y + l * -0.5, at.z}, w, l);
}

WireHandle trapezoid(TopologyStore& s, const Point3& o, double width_a, double width_b, double offset_a,
                     double offset_b, double length) {
    // The two parallel sides lie at y = 0 and y = length, each with its own shift. Widths 4 and 2,
    // offsets 0 and 1 and length 3 give (0,0), (4,0), (3,3), (1,3).
    return polygon(s, o,
                   {{offset_a, 0}, {offset_a + width_a, 0}, {offset_b + width_b, length}, {offset_b, length}},
                   false);
}

WireHandle l_shape(TopologyStore& s, const Point3& o, double w, double l, double a, double b) {
    // The leg of width a runs up the left side and the bar of thickness b lies along y = l. With w
    // = 4, l = 5, a = 1, b = 2 the inner corner is (1, 3).
    return polygon(s, o, {{0, 0}, {a, 0}, {a, l - b}, {w, l - b}, {w, l}, {0, l}}, true);
}

WireHandle t_shape(TopologyStore& s, const Point3& o, double w, double l, double a, double b) {
    // Centres the stem under the bar: w = 6 and a = 2 give x1 = 2 and x2 = 4.
    const double x1 = w * 0.5 - a * 0.5, x2 = w * 0.5 + a * 0.5;
    return polygon(s, o, {{x1, 0}, {x2, 0}, {x2, l - b}, {w, l - b}, {w, l}, {0, l}, {0, l - b}, {x1, l - b}},
                   false);
}

WireHandle c_shape(TopologyStore& s, const Point3& o, double w, double l, double a, double c) {
    // The notch spans x from a to w and y from c to l - c, so positive sizes need a < w and 2 * c
    // < l to keep the arms apart.
    return polygon(s, o, {{0, 0}, {w, 0}, {w, c}, {a, c}, {a, l - c}, {w, l - c}, {w, l}, {0, l}}, true);
}

WireHandle i_shape(TopologyStore& s, const Point3& o, double w, double l, double a, double b, double c) {
    // The web is centred like the stem of t_shape, but the flanges differ: b is the thickness at y
    // = 0, c the one at y = l.
    const double x1 = w * 0.5 - a * 0.5, x2 = w * 0.5 + a * 0.5;
    return polygon(s, o,
                   {{0, 0}, {w, 0}, {w, b}, {x2, b}, {x2, l - c}, {w, l - c}, {w, l}, {0, l}, {0, l - c},
                    {x1, l - c}, {x1, b}, {0, b}},
                   false);
}

WireHandle cross_shape(TopologyStore& s, const Point3& o, double w, double l, double a, double b) {
    const double x1 = w * 0.5 - a * 0.5, x2 = w * 0.5 + a * 0.5;
    // Here b is the height of the horizontal bar: l = 8 and b = 4 put it between y = 2 and y = 6.
    const double y1 = l * 0.5 - b * 0.5, y2 = l * 0.5 + b * 0.5;
    return polygon(s, o,
                   {{x1, 0}, {x2, 0}, {x2, y1}, {w, y1}, {w, y2}, {x2, y2}, {x2, l}, {x1, l}, {x1, y2}, {0, y2},
                    {0, y1}, {x1, y1}},
                   false);
}

WireHandle circle(TopologyStore& s, const Point3& c, std::uint64_t sides, double radius) {
    const std::size_t n = shape::bounded(sides >= 4 ? sides : 3, "sides");
    const double dn = static_cast<double>(n);
    return shape::making(s, shape::wire_records(n, true), n, "vertices", [&] {
        // i stops at n - 1, so the angle never reaches the full turn and the first point is not
        // repeated; the closing edge joins the two ends.
        const ReleasedAfterStop<std::vector<Point3>> points(shape::sampled(
            n, [&](std::size_t i) { return (static_cast<double>(i) * kTwoPi) / dn; },
            [&](std::size_t, double cs, double sn) { return Point3{c.x + radius * cs, c.y + radius * sn, c.z}; }));
        return shape::wire_through(s, *points, true);
    });
}

WireHandle ellipse(TopologyStore& s, const Point3& c, std::uint64_t sides, bool close, double width, double length,
                   double from_angle, double to_angle) {
    const std::size_t n = shape::bounded(sides >= 4 ? sides : 3, "sides");
    // Both ends of the arc are sampled, so n segments need n + 1 points.
    const std::size_t count = shape::bounded_sum(n, 1, "sides + 1");
    const double a = width * 0.5, b = length * 0.5;
    const double start = from_angle * kDegree;
    // Negative when to_angle is below from_angle, which walks the arc clockwise for positive
    // sizes.
    const double sweep = to_angle * kDegree - start;
    const double dn = static_cast<double>(n);
    return shape::making(s, shape::wire_records(count, close), count, "vertices", [&] {
        // Dividing before multiplying makes the factor exactly 1 at i = n, so the last angle is
        // sweep + start without an extra rounding from the division.
        auto points = shape::sampled(
            count, [&](std::size_t i) { return (static_cast<double>(i) / dn) * sweep + start; },
            [&](std::size_t, double cs, double sn) { return Point3{c.x + a * cs, c.y + b * sn, c.z}; });
        std::vector<VertexHandle> vertices = shape::add_vertices(s, points);
        // A closed full turn would repeat its first point: that record stays, unused.
        if (close && std::fabs(to_angle - from_angle) >= 359.9999999999) vertices.pop_back();
        return Wire::by_vertices(s, std::move(vertices), close);
    });
}

WireHandle star(TopologyStore& s, const Point3& c, std::uint64_t rays, double radius_a, double radius_b) {
    const std::size_t m = shape::bounded_product(rays >= 4 ? rays : 3, 2, "2 * rays");
    // Five rays give m = 10 points 36 degrees apart, starting at -90 degrees.
    const double step = kTwoPi / static_cast<double>(m);
    return shape::making(s, shape::wire_records(m, true), m, "vertices", [&] {
        auto points = shape::sampled(
            m, [&](std::size_t i) { return static_cast<double>(i) * step - kHalfPi; },
            [&](std::size_t i, double cs, double sn) {
                // m is even, so the last point uses radius_b and the alternation also holds across
                // the closing edge.
                const double r = i % 2 == 0 ? radius_a : radius_b;
                return Point3{c.x + r * cs, c.y + r * sn, c.z};
            });
        return shape::wire_through(s, points, true);
    });
}

WireHandle squircle(TopologyStore& s, const Point3& c, std::uint64_t sides, double radius, double exponent) {
    const std::size_t n = shape::bounded(sides >= 5 ? sides : 4, "sides");
    // Exponent 2 gives e = 1, the plain circle. Exponent 4 gives e = 0.5, which lifts 0.707 at 45
    // degrees to 0.841 and pushes the corners outwards.
    const double e = 2.0 / exponent;
    const double dn = static_cast<double>(n);
    return shape::making(s, shape::wire_records(n, true), n, "vertices", [&] {
        auto points = shape::sampled(
            n, [&](std::size_t i) { return (static_cast<double>(i) * kTwoPi) / dn; },
            [&](std::size_t, double cs, double sn) {
                // pow of a negative base with a fractional exponent is NaN, so the power is taken
                // of the magnitude and sign_of restores the quadrant.
                return Point3{c.x + radius * sign_of(cs) * std::pow(std::fabs(cs), e),
                              c.y + radius * sign_of(sn) * std::pow(std::fabs(sn), e), c.z};
            });
        return shape::wire_through(s, points, true);
    });
}

}  // namespace vf::Wire
