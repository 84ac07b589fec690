/*
 * Computes the points of a straight line or a conical helix and joins them through
 * shape::wire_through as an open wire.
 */
#include "shapes/wire_line_spiral.h"

#include "shapes/shape_build.h"
#include "topology/wire.h"
#include "utilities/vec3.h"

namespace vf::Wire {

WireHandle line(TopologyStore& s, const Point3& origin, double length, const Point3& direction) {
    const Point3 d = vec::normalize_or_zero(direction);
    return shape::wire_through(s, {origin, vec::add(origin, vec::scale(d, length))}, false);
}

WireHandle spiral(TopologyStore& s, const Point3& o, double radius_a, double radius_b, double height,
                  std::uint64_t turns, std::uint64_t sides, bool clockwise) {
    const std::size_t n = shape::bounded_product(turns, sides, "Spiral turns * sides");
    // Zero turns or zero sides end here, which also keeps fraction from dividing by zero.
    if (n == 0) throw KernelError("Wire requires at least 2 vertices");
    const std::size_t count = shape::bounded_sum(n, 1, "Spiral points");
    const double sweep = static_cast<double>(turns) * 6.283185307179586;
    const double steps = static_cast<double>(n);
    auto fraction = [&](std::size_t k) { return static_cast<double>(k) / steps; };
    // The outer making also covers the list of points, so running out of memory while sampling is
    // reported with the same count as while writing.
    return shape::making(s, shape::wire_records(count, false), count, "vertices", [&] {
        const ReleasedAfterStop<std::vector<Point3>> points(shape::sampled(
            count,
            [&](std::size_t k) {
                const double a = sweep * fraction(k);
                return clockwise ? -a : a;
            },
            [&](std::size_t k, double cs, double sn) {
                const double t = fraction(k);
                // Radius and height both grow evenly with the angle. With 2 turns of 4 sides there
                // are 9 points, and point 4 has made one full turn at half the height, with radius
                // 2 when going from 1 to 3.
                const double r = (radius_b - radius_a) * t + radius_a;
                return Point3{r * cs + o.x, r * sn + o.y, t * height + o.z};
            }));
        return shape::wire_through(s, *points, false);
    });
}

}  // namespace vf::Wire
