/*
 * Rounds the corners of a wire in two passes. The first asks corner_arc for an arc at each corner
 * with two neighbours and counts the arcs found, which fixes the size of the result. The second
 * walks the corners in order inside making(), reusing the old vertex where there is no arc and
 * adding points along the arc where there is one.
 */
#include "shapes/wire_fillet.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "shapes/shape_build.h"
#include "topology/wire.h"
#include "utilities/interrupt.h"
#include "utilities/vec3.h"

namespace vf::Wire {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// The circle through a corner's tangent points and the short way round it.
struct Arc {
    // The sweep is signed, positive for counter-clockwise, and at most half a turn. The radius is
    // not kept here; fillet applies the same one to every arc.
    double cx, cy, z;
    double start, sweep;
};

// Unit vector from p towards q, none when q lies on p or the length is not finite.
std::optional<Point3> towards(const Point3& p, const Point3& q) {
    const Point3 d = vec::sub(q, p);
    const double len = vec::length(d);
    // Written as a negation so that a NaN length is refused too.
    if (!(len > 0.0) || !std::isfinite(len)) return std::nullopt;
    return Point3{d.x / len, d.y / len, d.z / len};
}

// Places the centre on the bisector of the two edges. For p = (0, 0), neighbours (4, 0) and (0, 4)
// and r = 1, the half angle is 45 degrees, so the tangent points are (1, 0) and (0, 1), and the
// centre, 1.414 along the bisector, is (1, 1).
std::optional<Arc> corner_arc(const Point3& prev, const Point3& p, const Point3& next, double r) {
    const std::optional<Point3> u1 = towards(p, prev), u2 = towards(p, next);
    if (!u1 || !u2) return std::nullopt;
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN.
    const double theta = std::acos(std::clamp(vec::dot(*u1, *u2), -1.0, 1.0));
    // Near zero the tangent points run off towards infinity; near kPi the two directions cancel
    // and the bisector has hardly any length to divide by.
    if (std::fabs(theta) < 0.01 || std::fabs(kPi - theta) < 0.01) return std::nullopt;
    const double h = theta / 2.0;
    const double t = r / std::tan(h);
    const double t1x = p.x + t * u1->x, t1y = p.y + t * u1->y;
    const double t2x = p.x + t * u2->x, t2y = p.y + t * u2->y;
    const Point3 b = vec::add(*u1, *u2);
    const double b_len = vec::length(b);
    const double k = r / std::sin(h);
    const double cx = p.x + k * b.x / b_len, cy = p.y + k * b.y / b_len;
    const double a1 = std::atan2(t1y - cy, t1x - cx);
    const double a2 = std::atan2(t2y - cy, t2x - cx);
    double sweep = a2 - a1;
    // Takes the short way round when the angles straddle the cut of atan2: -90 and 180 degrees
    // differ by 270, which becomes -90.
    if (std::fabs(sweep) > kPi) sweep = sweep > 0.0 ? sweep - kTwoPi : sweep + kTwoPi;
    return Arc{cx, cy, p.z, a1, sweep};
}

}  // namespace

WireHandle fillet(TopologyStore& s, WireHandle w, double radius, std::uint64_t segments) {
    if (!std::isfinite(radius)) throw KernelError("Fillet radius must be finite");
    const std::vector<VertexHandle> ring = vertices(s, w);
    const std::size_t n = ring.size();
    if (n < 3) return w;
    const bool closed = is_closed(s, w);
    const std::size_t m = std::max<std::size_t>(shape::bounded(segments, "Fillet segments"), 2);
    const std::vector<Point3> p = shape::points_of(s, ring);

    // Every arc is decided before any record is made, so that a result over the
    // limit is refused with the store untouched.
    std::vector<std::optional<Arc>> arcs(n);
    std::size_t rounded = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // The ends of an open wire have only one neighbour, so they keep their vertices.
        if (!closed && (i == 0 || i == n - 1)) continue;
        arcs[i] = corner_arc(p[i == 0 ? n - 1 : i - 1], p[i], p[i + 1 == n ? 0 : i + 1], radius);
        if (arcs[i]) ++rounded;
    }
    // An open wire of 5 vertices with 3 corners rounded in 8 segments gives 2 + 3 * 9 = 29.
    const std::size_t total =
        shape::bounded_sum(n - rounded, shape::bounded_product(rounded, m + 1, "Fillet vertices"), "Fillet vertices");

    RecordCounts more = shape::wire_records(total, closed);
    more[0] = total - (n - rounded);  // the corners kept are no new records
    return shape::making(s, more, total, "vertices", [&] {
        std::vector<VertexHandle> out = shape::reserved<VertexHandle>(total);
        const double steps = static_cast<double>(m);
        for (std::size_t i = 0; i < n; ++i) {
            if (!arcs[i]) {
                out.push_back(ring[i]);
                continue;
            }
            const Arc& a = *arcs[i];
            // Runs to m inclusive, so both tangent points become vertices.
            for (std::size_t k = 0; k <= m; ++k) {
                interrupt::poll_every(out.size());
                const double angle = a.start + (static_cast<double>(k) / steps) * a.sweep;
                out.push_back(s.add_vertex(a.cx + radius * std::cos(angle), a.cy + radius * std::sin(angle), a.z));
            }
        }
        return by_vertices(s, std::move(out), closed);
    });
}

}  // namespace vf::Wire
