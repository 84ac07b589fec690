/*
 * Answers questions about a face's shape (lengths, angles, plane, convexity, neighbours) without
 * changing the store. Most answers rest on the face's normal and centre of mass or on the walked
 * segments of its outer wire. A face may have no normal, and each measure settles that case for
 * itself: an empty optional, a fixed answer, or (0, 0, 1) in its place. Angles are worked out in
 * radians and returned in degrees.
 */
#include "topology/face_measures.h"

#include <algorithm>
#include <cmath>

#include "geometry/ring_geometry.h"
#include "topology/edge.h"
#include "topology/face.h"
#include "topology/face_geometry.h"
#include "topology/wire.h"

namespace vf::Face {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegrees = 57.29577951308232;

// Into [-1, 1]; a NaN stays NaN (a face with NaN coordinates has no angle to give).
double clamp_unit(double d) { return d < -1.0 ? -1.0 : (d > 1.0 ? 1.0 : d); }

Point3 walked_direction(const std::pair<Point3, Point3>& segment) {
    return vec::normalize_or_zero(vec::sub(segment.second, segment.first));
}

// The corner where `earlier` hands over to `later`, in degrees: 180 minus the
// turn, the turn counted positive to the left about n.
double corner_angle(const std::pair<Point3, Point3>& earlier, const std::pair<Point3, Point3>& later, Point3 n) {
    // On a square walked counter-clockwise about n each turn is 90 to the left, which gives 180 -
    // 90 = 90. A right turn of 90 gives 180 + 90 = 270, a reflex corner, and a straight one gives
    // 180.
    const Point3 u1 = walked_direction(earlier), u2 = walked_direction(later);
    // Rounding can push the dot product of two unit vectors just past 1, where acos would return
    // NaN.
    const double turn = std::acos(clamp_unit(vec::dot(u1, u2)));
    if (vec::dot(vec::cross(u1, u2), n) < 0.0) return (kPi + turn) * kDegrees;
    return (kPi - turn) * kDegrees;
}

}  // namespace

double perimeter(const TopologyStore& s, FaceHandle f) {
    // Large faces keep their perimeter once it is summed. Both paths use wires_length, so the hole
    // wires count as well.
    if (auto g = large_geometry(s, f)) return g->perimeter(s);
    return wires_length(s, wires(s, f));
}

double compactness(const TopologyStore& s, FaceHandle f) {
    const double p = perimeter(s, f);
    // Keeps the division below away from a zero perimeter. A unit square gives 12.566 * 1 / 16,
    // about 0.785.
    if (p < 1e-10) return 0.0;
    return (12.566370614359172 * area(s, f)) / (p * p);
}

std::optional<double> angle(const TopologyStore& s, FaceHandle a, FaceHandle b) {
    const std::optional<Point3> na = normal(s, a), nb = normal(s, b);
    if (!na || !nb) return std::nullopt;
    // The result lies in 0 to 180 and has no sign: swapping the faces changes nothing, and
    // opposite normals give 180.
    return std::acos(clamp_unit(vec::dot(*na, *nb))) * kDegrees;
}

std::optional<double> compass_angle(const TopologyStore& s, FaceHandle f) {
    const std::optional<Point3> n = normal(s, f);
    if (!n) return std::nullopt;
    // With x passed first, the angle is measured from +Y towards +X: a normal along +X gives 90,
    // one along -X gives -90 and so 270. A vertical normal (0, 0, 1) gives 0.
    const double degrees = std::atan2(n->x, n->y) * kDegrees;
    return degrees < 0.0 ? degrees + 360.0 : degrees;
}

std::optional<PlaneEquation> plane_equation(const TopologyStore& s, FaceHandle f) {
    const Rings r = rings(s, f);
    const std::optional<Point3> n = normal(s, f, r);
    if (!n) return std::nullopt;
    // The last coefficient makes the centre satisfy the equation: a normal of (0, 0, 1) with the
    // centre at height 5 gives -5.
    return PlaneEquation{n->x, n->y, n->z, -vec::dot(*n, center_of_mass(r))};
}

bool is_planar(const TopologyStore& s, FaceHandle f) { return Wire::is_planar(s, outer_wire(s, f)); }

bool is_convex(const TopologyStore& s, FaceHandle f) {
    if (!internal_boundaries(s, f).empty()) return false;
    const std::vector<std::pair<Point3, Point3>> walk = Wire::segments(s, outer_wire(s, f));
    const std::size_t k = walk.size();
    if (k < 3) return true;
    const std::optional<Point3> n = normal(s, f);
    if (!n) return true;
    // A straight corner far from the origin turns by the rounding of its
    // coordinates over its edges' lengths: the fixed 1e-10 grows by that much.
    double m = 0.0;
    for (const auto& [a, b] : walk) m = std::max(m, std::max(Ring::magnitude(a), Ring::magnitude(b)));
    const double rounding = Ring::kRoundingPerMagnitude * m;
    for (std::size_t i = 0; i < k; ++i) {
        const auto& here = walk[i];
        const auto& next = walk[(i + 1) % k];
        // Its component along the normal is the sine of the turn, positive to the left, so a
        // clearly negative one marks an inward corner.
        const Point3 turn = vec::cross(walked_direction(here), walked_direction(next));
        // The shorter the edges, the more coordinate rounding can tilt their directions, hence the
        // division by each length.
        const double straight = std::max(1e-10, rounding / vec::distance(here.first, here.second) +
                                                    rounding / vec::distance(next.first, next.second));
        if (vec::dot(turn, *n) < -straight) return false;
    }
    return true;
}

// Counts the faces the store holds on each edge, so a face standing alone is not manifold.
bool is_manifold(const TopologyStore& s, FaceHandle f) {
    for (EdgeHandle e : distinct_edges(s, f))
        if (Edge::faces(s, e).size() != 2) return false;
    return true;
}

bool is_coplanar(const TopologyStore& s, FaceHandle a, FaceHandle b, double tolerance) {
    const Rings ra = rings(s, a), rb = rings(s, b);
    const std::optional<Point3> na = normal(s, a, ra), nb = normal(s, b, rb);
    if (!na || !nb) return false;
    // The cross product of unit normals has the sine of their angle as its length, so opposite
    // normals pass too. The same `tolerance` serves here as a sine and below as a distance.
    if (vec::length_squared(vec::cross(*na, *nb)) > tolerance * tolerance) return false;
    const Point3 offset = vec::sub(center_of_mass(rb), center_of_mass(ra));
    return std::fabs(vec::dot(offset, *na)) < tolerance;
}

bool facing_toward(const TopologyStore& s, FaceHandle f, Point3 p) {
    const Rings r = rings(s, f);
    const std::optional<Point3> n = normal(s, f, r);
    if (!n) return false;
    // The comparison is strict: a point in the plane through the centre is not faced.
    return vec::dot(*n, vec::normalize_or_zero(vec::sub(p, center_of_mass(r)))) > 0.0;
}

std::vector<double> interior_angles(const TopologyStore& s, FaceHandle f) {
    const WireHandle outer = outer_wire(s, f);
    const std::vector<std::pair<Point3, Point3>> walk = Wire::segments(s, outer);
    const std::size_t k = walk.size();
    std::vector<double> out;
    if (k < 2) return out;
    const Point3 n = normal(s, f).value_or(Point3{0.0, 0.0, 1.0});
    out.reserve(k);
    // The closing corner goes first so that entry i is the corner where segment i starts. An open
    // wire has no such corner and yields one angle fewer than its segments.
    if (Wire::is_closed(s, outer)) out.push_back(corner_angle(walk[k - 1], walk[0], n));
    for (std::size_t i = 1; i < k; ++i) out.push_back(corner_angle(walk[i - 1], walk[i], n));
    return out;
}

std::vector<double> exterior_angles(const TopologyStore& s, FaceHandle f) {
    std::vector<double> out = interior_angles(s, f);
    // Gives the signed turn: an interior angle of 270 becomes -90, and the four corners of a
    // square add up to 360.
    for (double& a : out) a = 180.0 - a;
    return out;
}

}  // namespace vf::Face
