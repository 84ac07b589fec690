/*
 * Reads single edges and pairs of edges, and appends new edges from points. Record queries copy
 * handles out of the edge record; the measures take both ends from end_points and work on the
 * copied coordinates with the vec and segment helpers, holding no lock while they compute.
 * Functions of two edges read each edge in its own call, so the two reads are separate holds of
 * the tables. by_points and by_origin_direction_length change the store, the second through the
 * first.
 */
#include "topology/edge.h"

#include <algorithm>
#include <cmath>

#include "geometry/segment.h"
#include "topology/vertex.h"
#include "topology/views.h"
#include "utilities/vec3.h"

namespace vf::Edge {

// Both handles leave in one read, so start and end belong to the same state of the record.
std::pair<VertexHandle, VertexHandle> vertices(const TopologyStore& s, EdgeHandle e) {
    return read_record(s, e, [](const EdgeRecord& r) { return std::make_pair(r.start, r.end); });
}

VertexHandle start_vertex(const TopologyStore& s, EdgeHandle e) { return vertices(s, e).first; }
VertexHandle end_vertex(const TopologyStore& s, EdgeHandle e) { return vertices(s, e).second; }
// Takes two reads, the edge's and then the vertex's. A caller that needs both ends gets them from
// one view with end_points.
Point3 start_point(const TopologyStore& s, EdgeHandle e) { return Vertex::point(s, start_vertex(s, e)); }
Point3 end_point(const TopologyStore& s, EdgeHandle e) { return Vertex::point(s, end_vertex(s, e)); }

// The parent list is copied out during the read, so the result does not follow later changes to
// the edge.
std::vector<WireHandle> wires(const TopologyStore& s, EdgeHandle e) {
    return read_record(s, e, [](const EdgeRecord& r) { return r.wires.to_vector(); });
}

std::vector<FaceHandle> faces(const TopologyStore& s, EdgeHandle e) {
    return read_record(s, e, [](const EdgeRecord& r) { return r.faces.to_vector(); });
}

// Counts the entries of the stored face list: a border edge with one face gives false, and so does
// an edge where three faces meet.
bool is_manifold(const TopologyStore& s, EdgeHandle e) {
    return read_record(s, e, [](const EdgeRecord& r) { return r.faces.size() == 2; });
}

std::vector<VertexHandle> shared_vertices(const TopologyStore& s, EdgeHandle a, EdgeHandle b) {
    auto [s1, e1] = vertices(s, a);
    auto [s2, e2] = vertices(s, b);
    std::vector<VertexHandle> out;
    // Two edges over the same pair in opposite directions, a = (1, 2) and b = (2, 1), give {1, 2}:
    // a's order decides, not b's.
    if (s1 == s2 || s1 == e2) out.push_back(s1);
    // A loop edge (start == end) must not name its vertex twice.
    if ((e1 == s2 || e1 == e2) && !(out.size() == 1 && out[0] == e1)) out.push_back(e1);
    return out;
}

std::pair<Point3, Point3> end_points(const TopologyStore& s, EdgeHandle e) {
    // The edges and the vertices are held together because r refers into the edge table while the
    // points are looked up. The points are copied into the result before the view ends.
    ReadView<TopologyKind::Edge, TopologyKind::Vertex> view(s);
    const EdgeRecord& r = view.at(e);
    return {view.point(r.start), view.point(r.end)};
}

double length(const TopologyStore& s, EdgeHandle e) {
    auto [a, b] = end_points(s, e);
    return vec::distance(b, a);
}

double quadrance(const TopologyStore& s, EdgeHandle e) {
    auto [a, b] = end_points(s, e);
    return vec::length_squared(vec::sub(b, a));
}

Point3 direction(const TopologyStore& s, EdgeHandle e) {
    auto [a, b] = end_points(s, e);
    return vec::normalize_or_zero(vec::sub(b, a));
}

Point3 normal(const TopologyStore& s, EdgeHandle e) {
    auto [a, b] = end_points(s, e);
    return segment::xy_normal(a, b);
}

Point3 midpoint(const TopologyStore& s, EdgeHandle e) {
    auto [a, b] = end_points(s, e);
    return Point3{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5, (a.z + b.z) * 0.5};
}

Point3 point_at(const TopologyStore& s, EdgeHandle e, double t) {
    auto [a, b] = end_points(s, e);
    return segment::point_at(a, b, t);
}

double closest_parameter(const TopologyStore& s, EdgeHandle e, Point3 p) {
    auto [a, b] = end_points(s, e);
    return segment::closest_parameter(a, b, p);
}

// Projects the vertex's position onto the edge and does not check that v is one of its ends. A
// vertex elsewhere gets the parameter of the edge point nearest to it.
double parameter_at_vertex(const TopologyStore& s, EdgeHandle e, VertexHandle v) {
    return closest_parameter(s, e, Vertex::point(s, v));
}

Point3 closest_point(const TopologyStore& s, EdgeHandle e, Point3 p) {
    auto [a, b] = end_points(s, e);
    return segment::point_at(a, b, segment::closest_parameter(a, b, p));
}

// Measured to the segment, not to its infinite line. For the edge (0,0,0) to (2,0,0) and p =
// (5,4,0) the closest point is the end (2,0,0), so the result is 5, where the line would give 4.
double distance_to_point(const TopologyStore& s, EdgeHandle e, Point3 p) {
    return vec::distance(p, closest_point(s, e, p));
}

namespace {

std::pair<Point3, Point3> directions(const TopologyStore& s, EdgeHandle a, EdgeHandle b) {
    return {direction(s, a), direction(s, b)};
}

// Expects unit or zero vectors, whose cross product has the sine of the angle as its length.
// Comparing squares saves a root and makes the sign of the tolerance irrelevant; 0.01 accepts
// about 0.57 degrees. The comparison is strict, so a tolerance of 0 accepts nothing.
bool parallel(Point3 ua, Point3 ub, double tolerance) {
    return tolerance * tolerance > vec::length_squared(vec::cross(ua, ub));
}

}  // namespace

double angle(const TopologyStore& s, EdgeHandle a, EdgeHandle b) {
    auto [ua, ub] = directions(s, a, b);
    // Rounding can carry the dot product of two unit vectors just past 1, where acos returns NaN,
    // so it is clamped first. A zero-length edge gives a dot product of 0 and hence 90 degrees.
    const double d = std::min(1.0, std::max(-1.0, vec::dot(ua, ub)));
    return std::acos(d) * 57.29577951308232;
}

// Needs no inverse trigonometry: 0 for parallel directions, 0.5 at 45 degrees, 1 at a right angle.
// A zero-length edge gives 0.
double spread(const TopologyStore& s, EdgeHandle a, EdgeHandle b) {
    auto [ua, ub] = directions(s, a, b);
    return vec::length_squared(vec::cross(ua, ub));
}

bool is_parallel(const TopologyStore& s, EdgeHandle a, EdgeHandle b, double tolerance) {
    auto [ua, ub] = directions(s, a, b);
    return parallel(ua, ub, tolerance);
}

bool is_collinear(const TopologyStore& s, EdgeHandle a, EdgeHandle b, double tolerance) {
    auto [s1, e1] = end_points(s, a);
    auto [s2, e2] = end_points(s, b);
    const Point3 ua = vec::normalize_or_zero(vec::sub(e1, s1));
    const Point3 ub = vec::normalize_or_zero(vec::sub(e2, s2));
    if (!parallel(ua, ub, tolerance)) return false;
    // The parallel test squares the tolerance and so ignores its sign; the absolute value makes
    // the distance tests do the same.
    const double reach = std::fabs(tolerance);
    // A zero-length a has no direction to define a line, so the roles swap and its point is tested
    // against b's line.
    if (ua == Point3{}) return segment::distance_to_line(s1, s2, ub) <= reach;
    // Both ends of b are tested because the directions are parallel only within the tolerance: at
    // an angle of 0.001 an edge 1000 long drifts by about 1 from one end to the other.
    return segment::distance_to_line(s2, s1, ua) <= reach && segment::distance_to_line(e2, s1, ua) <= reach;
}

bool is_coplanar(const TopologyStore& s, EdgeHandle a, EdgeHandle b, double tolerance) {
    auto [s1, e1] = end_points(s, a);
    auto [s2, e2] = end_points(s, b);
    // Doubling the coordinates multiplies this product by 8, so a tolerance that suits a small
    // model is stricter on a large one.
    const double volume6 = vec::dot(vec::sub(e1, s1), vec::cross(vec::sub(s2, s1), vec::sub(e2, s1)));
    return std::fabs(volume6) < tolerance;
}

std::optional<Point3> intersect_2d(const TopologyStore& s, EdgeHandle a, EdgeHandle b, double tolerance) {
    auto [a1, b1] = end_points(s, a);
    auto [a2, b2] = end_points(s, b);
    // This solves for the two infinite lines, with t along a and u along b. The range test below
    // restricts the answer to the segments.
    const std::optional<segment::Crossing> c = segment::crossing_2d(a1, b1, a2, b2, tolerance);
    if (!c) return std::nullopt;
    const double t = c->t, u = c->u;
    // Written as passes so that a NaN parameter fails.
    if (!(t >= -tolerance && u <= 1.0 + tolerance && t <= 1.0 + tolerance && u >= -tolerance)) return std::nullopt;
    // t is used as found, not clamped. With a tolerance of 0.01, t = 1.005 passes and the point
    // returned lies slightly beyond a's end.
    return segment::finite_point_at(a1, b1, t);
}

std::vector<EdgeHandle> adjacent_edges(const TopologyStore& s, EdgeHandle e) {
    auto [a, b] = vertices(s, e);
    std::vector<EdgeHandle> out;
    FlatHashSet<EdgeHandle> seen;
    // Marking e as seen keeps it out of both lists. The same set serves both calls, so another
    // edge between the same two vertices is listed once, among the start vertex's edges.
    seen.insert(e);
    append_unique(out, seen, Vertex::edges(s, a));
    append_unique(out, seen, Vertex::edges(s, b));
    return out;
}

EdgeHandle by_points(TopologyStore& s, Point3 from, Point3 to) {
    // The vertices are made first because the edge needs their handles. Neither call looks for an
    // existing vertex at the same position.
    VertexHandle a = s.add_vertex(from.x, from.y, from.z);
    VertexHandle b = s.add_vertex(to.x, to.y, to.z);
    return s.add_edge(a, b);
}

EdgeHandle by_origin_direction_length(TopologyStore& s, Point3 origin, Point3 direction, double length) {
    // A zero direction stays zero, so both vertices land on the origin. A negative length goes
    // against the direction.
    const Point3 u = vec::normalize_or_zero(direction);
    return by_points(s, origin, vec::add(origin, vec::scale(u, length)));
}

}  // namespace vf::Edge
