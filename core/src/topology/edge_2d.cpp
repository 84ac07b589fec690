#include "topology/edge_2d.h"

#include <cmath>

#include "geometry/segment.h"
#include "topology/edge.h"
#include "utilities/vec3.h"

namespace vf::Edge {

namespace {

// A new vertex at `p` and the edge to it from the start vertex of `e`.
std::optional<EdgeHandle> edge_from_start(TopologyStore& s, EdgeHandle e, std::optional<Point3> p) {
    if (!p) return std::nullopt;
    VertexHandle start = start_vertex(s, e);
    return s.add_edge(start, s.add_vertex(p->x, p->y, p->z));
}

}  // namespace

LineEquation equation_2d(const TopologyStore& s, EdgeHandle e) {
    auto [p, q] = end_points(s, e);
    // c = q.x p.y - p.x q.y, with q taken relative to p: the products of
    // absolute coordinates cancel far from the origin and lose their digits.
    const double a = q.y - p.y, b = p.x - q.x, c = (q.x - p.x) * p.y - p.x * (q.y - p.y);
    const double length = std::sqrt(b * b + a * a);
    if (!(length > 1e-10 && std::isfinite(length))) return {0.0, 0.0, 0.0};
    return {a / length, b / length, c / length};
}

EdgeHandle offset_2d(TopologyStore& s, EdgeHandle e, double offset) {
    auto [a, b] = end_points(s, e);
    const Point3 n = segment::xy_normal(a, b);  // the edge's Normal
    const double dx = offset * n.x, dy = offset * n.y;
    return by_points(s, {a.x + dx, a.y + dy, a.z}, {b.x + dx, b.y + dy, b.z});
}

EdgeHandle align_2d(TopologyStore& s, EdgeHandle e) {
    auto [a, b] = end_points(s, e);
    return by_points(s, {a.x, a.y, 0.0}, {b.x, b.y, 0.0});
}

std::optional<EdgeHandle> trim_by_edge(TopologyStore& s, EdgeHandle e, EdgeHandle cutter, double tolerance) {
    return edge_from_start(s, e, intersect_2d(s, e, cutter, tolerance));
}

std::optional<EdgeHandle> extend_to_edge(TopologyStore& s, EdgeHandle e, EdgeHandle other, double tolerance) {
    auto [a1, b1] = end_points(s, e);
    auto [a2, b2] = end_points(s, other);
    const std::optional<segment::Crossing> c = segment::crossing_2d(a1, b1, a2, b2, tolerance);
    return edge_from_start(s, e, c ? segment::finite_point_at(a1, b1, c->t) : std::nullopt);
}

}  // namespace vf::Edge
