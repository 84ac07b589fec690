#include "topology/edge.h"

#include <cmath>

#include "topology/face.h"
#include "topology/vertex.h"
#include "utilities/vec3.h"

namespace vf::Edge {

std::pair<VertexHandle, VertexHandle> vertices(const TopologyStore& s, EdgeHandle e) {
    return read_record(s, e, [](const EdgeRecord& r) { return std::make_pair(r.start, r.end); });
}

VertexHandle start_vertex(const TopologyStore& s, EdgeHandle e) { return vertices(s, e).first; }
VertexHandle end_vertex(const TopologyStore& s, EdgeHandle e) { return vertices(s, e).second; }
Point3 start_point(const TopologyStore& s, EdgeHandle e) { return Vertex::point(s, start_vertex(s, e)); }
Point3 end_point(const TopologyStore& s, EdgeHandle e) { return Vertex::point(s, end_vertex(s, e)); }

std::vector<WireHandle> wires(const TopologyStore& s, EdgeHandle e) {
    return read_record(s, e, [](const EdgeRecord& r) { return r.wires.to_vector(); });
}

std::vector<FaceHandle> faces(const TopologyStore& s, EdgeHandle e) {
    return read_record(s, e, [](const EdgeRecord& r) { return r.faces.to_vector(); });
}

bool is_manifold(const TopologyStore& s, EdgeHandle e) {
    return read_record(s, e, [](const EdgeRecord& r) { return r.faces.size() == 2; });
}

std::vector<VertexHandle> shared_vertices(const TopologyStore& s, EdgeHandle a, EdgeHandle b) {
    auto [s1, e1] = vertices(s, a);
    auto [s2, e2] = vertices(s, b);
    std::vector<VertexHandle> out;
    if (s1 == s2 || s1 == e2) out.push_back(s1);
    // A loop edge (start == end) must not name its vertex twice.
    if ((e1 == s2 || e1 == e2) && !(out.size() == 1 && out[0] == e1)) out.push_back(e1);
    return out;
}

namespace {

std::pair<Point3, Point3> end_points(const TopologyStore& s, EdgeHandle e) {
    auto [a, b] = vertices(s, e);
    std::vector<Point3> p = Vertex::points(s, {a, b});
    return {p[0], p[1]};
}

Point3 direction(const TopologyStore& s, EdgeHandle e) {
    auto [a, b] = end_points(s, e);
    return vec::normalize_or_zero(vec::sub(b, a));
}

}  // namespace

double length(const TopologyStore& s, EdgeHandle e) {
    auto [a, b] = end_points(s, e);
    return vec::distance(b, a);
}

bool is_collinear(const TopologyStore& s, EdgeHandle a, EdgeHandle b, double tolerance) {
    Point3 ua = direction(s, a);
    Point3 ub = direction(s, b);
    return tolerance * tolerance > vec::length_squared(vec::cross(ua, ub));
}

std::optional<Point3> intersect_2d(const TopologyStore& s, EdgeHandle a, EdgeHandle b, double tolerance) {
    auto [a1, b1] = end_points(s, a);
    auto [a2, b2] = end_points(s, b);
    const double d1x = b1.x - a1.x, d1y = b1.y - a1.y;
    const double d2x = b2.x - a2.x, d2y = b2.y - a2.y;
    const double den = d1x * d2y - d1y * d2x;
    if (std::fabs(den) < tolerance) return std::nullopt;
    const double wx = a1.x - a2.x, wy = a1.y - a2.y;
    const double t = (d2x * wy - d2y * wx) / den;
    const double u = (d1x * wy - d1y * wx) / den;
    // Written as passes so that a NaN parameter fails.
    if (!(t >= -tolerance && u <= 1.0 + tolerance && t <= 1.0 + tolerance && u >= -tolerance)) return std::nullopt;
    return Point3{a1.x + d1x * t, a1.y + d1y * t, a1.z + (b1.z - a1.z) * t};
}

Point3 closest_point(const TopologyStore& s, EdgeHandle e, Point3 p) {
    auto [a, b] = end_points(s, e);
    const Point3 ab = vec::sub(b, a);
    const double num = vec::dot(vec::sub(p, a), ab);
    double t = 0.0;
    if (!(num <= 0.0)) {  // a NaN product goes on and yields a NaN parameter
        const double len2 = vec::dot(ab, ab);
        t = num >= len2 ? 1.0 : num / len2;
    }
    return vec::add(a, vec::scale(ab, t));
}

std::vector<EdgeHandle> adjacent_edges(const TopologyStore& s, EdgeHandle e) {
    auto [a, b] = vertices(s, e);
    std::vector<EdgeHandle> out;
    FlatHashSet<EdgeHandle> seen;
    seen.insert(e);
    append_unique(out, seen, Vertex::edges(s, a));
    append_unique(out, seen, Vertex::edges(s, b));
    return out;
}

EdgeHandle by_points(TopologyStore& s, Point3 a, Point3 b) {
    const VertexHandle start_vertex = s.add_vertex(a.x, a.y, a.z);
    const VertexHandle end_vertex = s.add_vertex(b.x, b.y, b.z);
    return s.add_edge(start_vertex, end_vertex);
}

EdgeHandle by_origin_direction_length(TopologyStore& s, Point3 origin, Point3 direction, double length) {
    const Point3 u = vec::normalize_or_zero(direction);
    return by_points(s, origin, vec::add(origin, vec::scale(u, length)));
}

std::optional<EdgeHandle> by_face_normal(TopologyStore& s, FaceHandle face, double length) {
    const Point3 centre = Face::center_of_mass(s, face);
    const std::optional<Point3> n = Face::normal(s, face);
    if (!n) return std::nullopt;
    return by_origin_direction_length(s, centre, *n, length);
}

}  // namespace vf::Edge
