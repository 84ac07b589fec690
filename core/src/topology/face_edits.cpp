/*
 * Builds new records from the geometry of existing faces. Each operation copies what it needs out
 * of the store first (rings, normal, centre of mass), computes on those copies, and appends
 * vertices, then wires, then a face or edge. The explicit checks stand ahead of the first append,
 * since a throw after it would leave stray vertices behind; keep that order when adding a check.
 * Within a set of rings, index 0 is the outer ring and the rest are holes, and the coordinates in
 * ring(w) match the handles in ring_vertices(w) position by position.
 */
#include "topology/face_edits.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <string>

#include "geometry/ring_geometry.h"
#include "geometry/ring_offset.h"
#include "topology/edge.h"
#include "topology/face.h"
#include "topology/wire.h"
#include "utilities/flat_hash.h"
#include "utilities/interrupt.h"

namespace vf::Face {

namespace {

// Least and greatest of the points' coordinates along `axis` relative to
// `origin`; NaN coordinates are passed over, and no points give (0, 0).
std::pair<double, double> extent_along(const std::vector<Point3>& points, Point3 origin, Point3 axis) {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const Point3& p : points) {
        const double t = vec::dot(vec::sub(p, origin), axis);
        // A comparison with NaN is false, so the old bound stays. std::min(t, lo) would not do
        // here, as it returns its first argument when that is NaN.
        lo = t < lo ? t : lo;
        hi = t > hi ? t : hi;
    }
    // The bounds are still crossed only if no coordinate was taken. Returning them would hand
    // infinities to callers that subtract one from the other.
    if (lo > hi) return {0.0, 0.0};
    return {lo, hi};
}

// Rebuilding a wire needs two vertices; checked for every ring before any record.
void require_rebuildable(const Rings& r) {
    for (std::size_t k = 0; k < r.size(); ++k)
        if (r.ring_vertices(k).size() < 2) throw KernelError("Wire requires at least 2 vertices");
}

// A new vertex per point, then a wire through them.
WireHandle wire_through(TopologyStore& s, const std::vector<Point3>& points, bool closed) {
    std::vector<VertexHandle> ring;
    ring.reserve(points.size());
    for (const Point3& p : points) ring.push_back(s.add_vertex(p.x, p.y, p.z));
    return Wire::by_vertices(s, std::move(ring), closed);
}

}  // namespace

VertexHandle internal_vertex(TopologyStore& s, FaceHandle f) {
    const Point3 c = center_of_mass(s, f);
    return s.add_vertex(c.x, c.y, c.z);
}

VertexHandle vertex_by_parameters(TopologyStore& s, FaceHandle f, double u, double v) {
    const Rings r = rings(s, f);
    const Point3 n = normal(s, f, r).value_or(Point3{0.0, 0.0, 1.0});
    // The reference must not run nearly along the normal, or the cross product below would be too
    // short to give a dependable direction. For N = (0, 0, 1) the reference is X, which makes U =
    // (0, -1, 0) and V = (1, 0, 0).
    const Point3 reference = std::fabs(n.x) < 0.9 ? Point3{1.0, 0.0, 0.0} : Point3{0.0, 1.0, 0.0};
    const Point3 axis_u = vec::normalize_or_zero(vec::cross(reference, n));
    const Point3 axis_v = vec::cross(n, axis_u);
    const Point3 c = center_of_mass(r);
    // The extents are measured from the centre, so the low one is normally negative. With an
    // extent of -2 to 2, u = 0.25 lands at -2 + 0.25 * 4 = -1 along U, and u = 1.5 at 4, outside
    // the rectangle.
    const auto [u_lo, u_hi] = extent_along(r.distinct, c, axis_u);
    const auto [v_lo, v_hi] = extent_along(r.distinct, c, axis_v);
    const Point3 along_u = vec::scale(axis_u, u_lo + u * (u_hi - u_lo));
    const Point3 along_v = vec::scale(axis_v, v_lo + v * (v_hi - v_lo));
    const Point3 p = vec::add(vec::add(c, along_u), along_v);
    return s.add_vertex(p.x, p.y, p.z);
}

std::optional<EdgeHandle> normal_edge(TopologyStore& s, FaceHandle f, double length) {
    const Rings r = rings(s, f);
    const std::optional<Point3> n = normal(s, f, r);
    if (!n) return std::nullopt;
    return Edge::by_origin_direction_length(s, center_of_mass(r), *n, length);
}

FaceHandle scale_to_area(TopologyStore& s, FaceHandle f, double target_area) {
    const Rings r = rings(s, f);
    const double a = area(r);
    if (a < 1e-10) return f;
    // Area grows with the square of length, so going from area 4 to area 9 takes a scale of 1.5. A
    // NaN area passes the test above and is caught by the finite check below.
    const double k = std::sqrt(target_area / a);
    if (!std::isfinite(k)) throw KernelError("Scale factor sqrt(target_area / area) is not finite");
    require_rebuildable(r);
    const Point3 c = center_of_mass(r);
    // One new vertex per distinct vertex, in the face's vertex order; the rings
    // then walk the new vertices as they walked the old.
    FlatHashMap<VertexHandle, VertexHandle> moved;
    std::vector<std::vector<VertexHandle>> walks(r.size());
    for (std::size_t w = 0; w < r.size(); ++w) {
        for (std::size_t i = 0; i < r.ring_vertices(w).size(); ++i) {
            interrupt::poll_every(i);
            const VertexHandle old = r.ring_vertices(w)[i];
            // Wires may share a vertex. Looking up the old handle makes them share the new one
            // too, where adding a vertex per ring entry would split them.
            const VertexHandle* known = moved.find(old);
            if (!known) {
                const Point3 p = vec::add(c, vec::scale(vec::sub(r.ring(w)[i], c), k));
                moved.insert_or_assign(old, s.add_vertex(p.x, p.y, p.z));
                known = moved.find(old);
            }
            walks[w].push_back(*known);
        }
    }
    const WireHandle outer = Wire::by_vertices(s, std::move(walks[0]), true);
    std::vector<WireHandle> holes;
    for (std::size_t w = 1; w < walks.size(); ++w) holes.push_back(Wire::by_vertices(s, std::move(walks[w]), true));
    return s.add_face(outer, std::move(holes));
}

namespace {

// The outer ring offset by one distance, with what the search asks of it.
struct Trial {
    std::vector<Point3> ring;
    double area;  // signed along the face normal
    bool turned;  // past the point where the outline folds over itself
};

// Offsets the ring and judges the result. Signed area alone can't tell a shrunken outline from one
// that has passed through itself: move each side of a square of side 4 inwards by 3 and the sides
// come out as -2, yet the area is +4 again. The summed edge lengths, -8 here, show the fold.
Trial offset_trial(const std::vector<Point3>& outer, Point3 n, double distance) {
    Trial t{Ring::offset_in_plane(outer, n, distance, 2.0), 0.0, false};
    t.area = Ring::signed_area(t.ring, n);
    // The area falls as the offset grows only while the edges, measured along
    // their first directions, still add up to a positive length.
    const std::size_t m = outer.size();
    double length = 0.0;
    for (std::size_t i = 0; i < m; ++i) {
        interrupt::poll_every(i);
        const std::size_t j = (i + 1) % m;
        const Point3 along = vec::normalize_or_zero(vec::sub(outer[j], outer[i]));
        length += vec::dot(vec::sub(t.ring[j], t.ring[i]), along);
    }
    // Written as a negation so that a NaN length also counts as turned.
    t.turned = !(length > 0.0);
    return t;
}

}  // namespace

namespace {

// Bisects on the offset distance. The rings go into the caller's `r`, so that the caller can still
// count the corners if memory runs out later on.
std::optional<FaceHandle> offset_by_area(TopologyStore& s, FaceHandle f, double target_area, double tolerance, Rings& r) {
    r = rings(s, f);
    const double start = area(r);
    // The negated comparison also turns away a face whose area is NaN.
    if (!(start > target_area) || target_area < tolerance) return std::nullopt;
    const std::optional<Point3> n = normal(s, f, r);
    if (!n) return std::nullopt;
    const std::vector<Point3> outer(r.ring(0).begin(), r.ring(0).end());
    double lo = 0.0, hi = 0.0;
    if (r.distinct.size() >= 3) {
        const Ring::PlaneFrame frame = Ring::PlaneFrame::make(center_of_mass(r), *n);
        const auto [u_lo, u_hi] = extent_along(r.distinct, frame.origin, frame.u);
        const auto [v_lo, v_hi] = extent_along(r.distinct, frame.origin, frame.v);
        // Half the smaller extent is where a rectangle closes up: one of 10 by 4 gives 2. With
        // fewer than three distinct vertices the bracket stays at [0, 0].
        hi = 0.5 * std::min(u_hi - u_lo, v_hi - v_lo);
    }
    auto close_enough = [&](const Trial& t) { return std::fabs(t.area - target_area) < tolerance; };
    // The only place in the search that writes to the store. A ring that misses the target or
    // holds a non-finite coordinate is dropped before a vertex is made.
    auto record = [&](const Trial& t) -> std::optional<FaceHandle> {
        if (!close_enough(t) || !std::all_of(t.ring.begin(), t.ring.end(), vec::finite)) return std::nullopt;
        return s.add_face(wire_through(s, t.ring, true), {});
    };
    for (int step = 0; step < 50; ++step) {
        interrupt::poll();
        const double mid = (lo + hi) * 0.5;
        Trial t = offset_trial(outer, *n, mid);
        if (close_enough(t)) return record(t);
        // Still too large and not folded means the offset can go deeper; otherwise it must come
        // back. For a square of side 10 and a target of 64 the bracket starts at [0, 5]: 2.5 gives
        // area 25 and 1.25 gives 56.25, both too deep, 0.625 gives 76.56, not deep enough, and the
        // search closes in on 1.
        if (t.area > target_area && !t.turned) lo = mid;
        else hi = mid;
        if (std::fabs(hi - lo) < tolerance / 10.0) break;
    }
    // The bracket closed or the steps ran out without a hit. Its middle gets one last try, which
    // must still meet the tolerance.
    return record(offset_trial(outer, *n, (lo + hi) * 0.5));
}

}  // namespace

std::optional<FaceHandle> by_offset_area(TopologyStore& s, FaceHandle f, double target_area, double tolerance) {
    Rings r;  // read first: running out of memory then names the face's corners
    return out_of_memory_for([&] { return "an offset of a face of " + std::to_string(r.vertices.size()) + " corners"; },
                             [&] { return offset_by_area(s, f, target_area, tolerance, r); });
}

FaceHandle project(TopologyStore& s, FaceHandle f, FaceHandle target, Point3 direction) {
    if (!vec::finite(direction)) throw KernelError("Projection direction is not finite");
    const Rings onto = rings(s, target);
    const Point3 n = normal(s, target, onto).value_or(Point3{0.0, 0.0, 1.0});
    const Point3 c = center_of_mass(onto);
    if (!vec::finite(n) || !vec::finite(c)) throw KernelError("The target face's plane is not finite");
    const double dd = vec::length_squared(direction);
    const double len = std::sqrt(dd);
    const Point3 d = dd >= 1e-10 ? Point3{direction.x / len, direction.y / len, direction.z / len} : n;
    const double den = vec::dot(d, n);
    // The distance along d is divided by this value, so a small one would throw points far away.
    // The negated form refuses NaN as well.
    if (!(std::fabs(den) >= 1e-10)) throw KernelError("Projection direction is parallel to the face's plane");
    const Rings r = rings(s, f);
    require_rebuildable(r);
    std::vector<std::vector<Point3>> moved(r.size());
    for (std::size_t w = 0; w < r.size(); ++w) {
        for (const Point3& p : r.ring(w)) {
            interrupt::poll_every(moved[w].size());
            // Solves (p + t * d - c) . n = 0 for t. With c at the origin, n = (0, 0, 1), d = (0,
            // 0, -1) and p at height 5, t = -5 / -1 = 5 and the point lands at height 0. The
            // reversed direction gives t = -5 and the same point, so points on either side of the
            // plane are projected.
            const double t = vec::dot(vec::sub(c, p), n) / den;
            moved[w].push_back(vec::add(p, vec::scale(d, t)));
            if (!vec::finite(moved[w].back())) throw KernelError("Projected coordinates are not finite");
        }
    }
    // Begins only after the points of all rings have been computed and found finite. Vertices are
    // made per ring entry, so wires that shared a vertex in the source no longer share it here,
    // unlike in scale_to_area.
    const WireHandle outer = wire_through(s, moved[0], r.ring_closed(0));
    std::vector<WireHandle> holes;
    for (std::size_t w = 1; w < moved.size(); ++w) holes.push_back(wire_through(s, moved[w], r.ring_closed(w)));
    return s.add_face(outer, std::move(holes));
}

}  // namespace vf::Face
