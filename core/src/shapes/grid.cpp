/*
 * Builds grids of lines or points in a frame of two axes lying in a face's plane, and gathers them
 * into a cluster. Each public grid function checks its counts first and then runs its builder
 * inside grid_of, so an oversized request leaves the store untouched. The builders take the frame
 * from compute_face_basis and turn pairs of plane coordinates into space with at(). When no face
 * is given, the builder adds a unit square to the store, and it stays there beside the grid.
 */
#include "shapes/grid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "shapes/shape_build.h"
#include "shapes/wire_profiles.h"
#include "topology/cluster.h"
#include "topology/face.h"
#include "topology/vertex.h"
#include "utilities/interrupt.h"
#include "utilities/vec3.h"

namespace vf::GridUtil {

namespace {

// Refuses a grid of more than shape::kMaxCount vertices: two per line.
void check_lines(std::size_t u, std::size_t v) {
    // The result is dropped because only the throw matters. 5,000,000 lines pass, as they make
    // exactly 10,000,000 vertices; one line more is refused.
    shape::bounded_product(shape::bounded_sum(u, v, "grid lines"), 2, "grid vertices");
}

// Without a face this writes to the store, so a builder calls it once and keeps the handle or the
// frame; a second call would add a second square.
FaceHandle face_or_unit_square(TopologyStore& s, std::optional<FaceHandle> face) {
    if (face) return *face;
    return s.add_face(Wire::rectangle(s, Point3{}, 1.0, 1.0), {});
}

// The starting point is separate from the frame's own origin because the distance grids may
// measure from a vertex of the caller. From (1, 2, 0) with u = +x and v = +y, a = 3 and c = 4 give
// (4, 6, 0).
Point3 at(const FaceBasis& b, Point3 from, double a, double c) {
    return vec::add(vec::add(from, vec::scale(b.u, a)), vec::scale(b.v, c));
}

// Lines between pairs of new vertices, gathered into a cluster in order.
class Lines {
public:
    explicit Lines(std::size_t count) { edges_.reserve(count); }
    void add(TopologyStore& s, Point3 a, Point3 b) {
        interrupt::poll_every<6>(edges_.size());
        // Both ends are new even where lines meet or cross, so no two lines share a vertex. This
        // is why check_lines counts two vertices per line.
        const VertexHandle start = s.add_vertex(a.x, a.y, a.z);
        const VertexHandle end = s.add_vertex(b.x, b.y, b.z);
        edges_.push_back(s.add_edge(start, end));
    }
    ClusterHandle cluster(TopologyStore& s) const { return Cluster::by_edges(s, edges_); }

private:
    std::vector<EdgeHandle> edges_;
};

// Starts inverted, so the first number added sets both ends. After adding 2 and then -1 it holds
// -1 to 2, and at(0.25) gives -0.25. Fractions outside 0 to 1 land beyond the ends.
struct Range {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    void add(double x) {  // a NaN takes no part
        // A comparison with NaN is false, so the old bound stays; with the two choices swapped a
        // NaN would replace it.
        low = x < low ? x : low;
        high = x > high ? x : high;
    }
    double at(double fraction) const { return low + fraction * (high - low); }
};

// The first and last distance of a list, or -10 and 10 for none.
std::pair<double, double> span_of(const std::vector<double>& d) {
    // The ends are taken by place, not by size: {5, 1, 3} spans 5 to 3 and leaves 1 outside. A
    // single distance gives a span of no length, so the crossing lines start and end at the same
    // position.
    if (d.empty()) return {-10.0, 10.0};
    return {d.front(), d.back()};
}

}  // namespace

FaceBasis compute_face_basis(const TopologyStore& s, FaceHandle f) {
    const std::vector<Point3> p = shape::points_of(s, Face::vertices(s, f));
    if (p.size() < 3) return {{}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}};
    FaceBasis b{p[0], {}, {}};
    // A repeated first vertex gives no direction; the next vertex apart from it does.
    std::size_t k = 1;
    while (k + 1 < p.size() && vec::length_squared(vec::sub(p[k], p[0])) == 0.0) ++k;
    // The search stops at the last vertex at the latest. If all vertices coincide, e1 is zero, and
    // so are u and v.
    const Point3 e1 = vec::sub(p[k], p[0]);
    b.u = vec::normalize_or_zero(e1);
    // The face's normal, not that of its first three vertices: those may lie on
    // one line (a vertex on the first side) or turn against the face's winding.
    Point3 n = Face::normal(s, f).value_or(Point3{});
    // Runs only while there is no normal. It starts after k because the cross product of e1 with
    // itself is zero, and it ends at the first vertex off the line through p[0] and p[k].
    for (std::size_t j = k + 1; j < p.size() && n == Point3{}; ++j)
        n = vec::normalize_or_zero(vec::cross(e1, vec::sub(p[j], p[0])));
    // The order of the factors sets the handedness: n = +z and u = +x give v = +y, while u x n
    // would point the other way.
    b.v = vec::normalize_or_zero(vec::cross(n, b.u));
    return b;
}

namespace {

// f(), where memory running out names the grid's `count` `noun`.
template <class F>
ClusterHandle grid_of(std::size_t count, const char* noun, F&& f) {
    return out_of_memory_for([&] { return "a grid of " + std::to_string(count) + " " + noun; }, f);
}

ClusterHandle lines_by_parameters(TopologyStore& s, std::optional<FaceHandle> face, const std::vector<double>& u,
                                  const std::vector<double>& v) {
    // Room for the edges is taken before the square is made, so running out of memory here leaves
    // no record behind.
    Lines lines(u.size() + v.size());
    const FaceHandle f = face_or_unit_square(s, face);
    const std::vector<Point3> p = shape::points_of(s, Face::vertices(s, f));
    // Needed because compute_face_basis answers such a face with a default frame at the world
    // origin, which has nothing to do with where the face lies.
    if (p.size() < 3) return Lines(0).cluster(s);
    const FaceBasis b = compute_face_basis(s, f);
    Range ur, vr;
    for (const Point3& q : p) {
        const Point3 d = vec::sub(q, b.origin);
        ur.add(vec::dot(d, b.u));
        vr.add(vec::dot(d, b.v));
    }
    // On a face 4 wide along u and 2 along v, measured from its low corner, the fraction 0.25
    // gives the line from (1, 0) to (1, 2).
    for (double t : u) lines.add(s, at(b, b.origin, ur.at(t), vr.low), at(b, b.origin, ur.at(t), vr.high));
    for (double t : v) lines.add(s, at(b, b.origin, ur.low, vr.at(t)), at(b, b.origin, ur.high, vr.at(t)));
    return lines.cluster(s);
}

ClusterHandle lines_by_distances(TopologyStore& s, std::optional<FaceHandle> face,
                                 std::optional<VertexHandle> u_origin, std::optional<VertexHandle> v_origin,
                                 const std::vector<double>& u, const std::vector<double>& v) {
    Lines lines(u.size() + v.size());
    // Origins are read before the square is made, so a stale one leaves nothing behind.
    const std::optional<Point3> ou = u_origin ? std::optional(Vertex::point(s, *u_origin)) : std::nullopt;
    const std::optional<Point3> ov = v_origin ? std::optional(Vertex::point(s, *v_origin)) : std::nullopt;
    const FaceBasis b = compute_face_basis(s, face_or_unit_square(s, face));
    // Each list also sets the length of the other list's lines: u = {0, 1, 2} and v = {0, 5} give
    // three lines from v 0 to 5, then two from u 0 to 2.
    const auto [u_first, u_last] = span_of(u);
    const auto [v_first, v_last] = span_of(v);
    // An origin shifts its lines along both axes, not only along the one they are spaced on. With
    // two different origins the two sets of lines may therefore fail to meet at their ends.
    const Point3 from_u = ou.value_or(b.origin), from_v = ov.value_or(b.origin);
    for (double a : u) lines.add(s, at(b, from_u, a, v_first), at(b, from_u, a, v_last));
    for (double c : v) lines.add(s, at(b, from_v, u_first, c), at(b, from_v, u_last, c));
    return lines.cluster(s);
}

ClusterHandle points_by_distances(TopologyStore& s, std::optional<FaceHandle> face,
                                    std::optional<VertexHandle> origin, const std::vector<double>& u,
                                    const std::vector<double>& v) {
    std::vector<VertexHandle> points;
    // The product cannot wrap, since vertices_by_distances has already bounded it.
    points.reserve(u.size() * v.size());
    const std::optional<Point3> o = origin ? std::optional(Vertex::point(s, *origin)) : std::nullopt;
    const FaceBasis b = compute_face_basis(s, face_or_unit_square(s, face));
    const Point3 from = o.value_or(b.origin);
    // The point of u[i] and v[j] lands at place i * v.size() + j: with three v distances, the
    // point of u[1] and v[1] is at place 4.
    for (double a : u)
        for (double c : v) {
            interrupt::poll_every<6>(points.size());
            const Point3 q = at(b, from, a, c);
            points.push_back(s.add_vertex(q.x, q.y, q.z));
        }
    return Cluster::by_vertices(s, points);
}

}  // namespace

ClusterHandle edges_by_parameters(TopologyStore& s, std::optional<FaceHandle> face, const std::vector<double>& u,
                                  const std::vector<double>& v) {
    // Must come before the next line, which adds the two sizes without a check of its own.
    check_lines(u.size(), v.size());
    return grid_of(u.size() + v.size(), "lines", [&] { return lines_by_parameters(s, face, u, v); });
}

ClusterHandle edges_by_distances(TopologyStore& s, std::optional<FaceHandle> face,
                                 std::optional<VertexHandle> u_origin, std::optional<VertexHandle> v_origin,
                                 const std::vector<double>& u, const std::vector<double>& v) {
    check_lines(u.size(), v.size());
    return grid_of(u.size() + v.size(), "lines", [&] { return lines_by_distances(s, face, u_origin, v_origin, u, v); });
}

ClusterHandle vertices_by_distances(TopologyStore& s, std::optional<FaceHandle> face,
                                    std::optional<VertexHandle> origin, const std::vector<double>& u,
                                    const std::vector<double>& v) {
    const std::size_t count = shape::bounded_product(u.size(), v.size(), "grid vertices");
    return grid_of(count, "points", [&] { return points_by_distances(s, face, origin, u, v); });
}

}  // namespace vf::GridUtil
