/*
 * Derives vertices and edges from an existing edge. Each function first copies the edge's vertex
 * handles or end points out of the store, then computes the new positions, then appends through
 * add_vertex, an add_edge call or by_points. The read is over before the append begins, so the two
 * are separate steps and not one write.
 */
#include "topology/edge_edits.h"

#include <cmath>

#include "geometry/segment.h"
#include "topology/edge.h"
#include "utilities/vec3.h"

namespace vf::Edge {

namespace {

VertexHandle vertex_at(TopologyStore& s, Point3 p) { return s.add_vertex(p.x, p.y, p.z); }

VertexHandle vertex_at_parameter(TopologyStore& s, EdgeHandle e, double t) {
    auto [a, b] = end_points(s, e);
    return vertex_at(s, segment::point_at(a, b, t));
}

}  // namespace

EdgeHandle reverse(TopologyStore& s, EdgeHandle e) {
    auto [a, b] = vertices(s, e);
    // add_edge could return the edge already shared by this pair, with its own stored direction,
    // so the reversed edge is made outside sharing.
    return s.add_edge_no_share(b, a);
}

std::pair<EdgeHandle, EdgeHandle> split_at(TopologyStore& s, EdgeHandle e, double t) {
    auto [a, b] = vertices(s, e);
    // The vertex is new even at t = 0, where it coincides with the start but stays distinct from
    // it.
    VertexHandle m = vertex_at_parameter(s, e, t);
    EdgeHandle first = s.add_edge(a, m);
    return {first, s.add_edge(m, b)};
}

VertexHandle bisect(TopologyStore& s, EdgeHandle e, double t) { return vertex_at_parameter(s, e, t); }

VertexHandle vertex_by_parameter(TopologyStore& s, EdgeHandle e, double t) {
    return vertex_at_parameter(s, e, segment::clamp01(t));
}

VertexHandle vertex_by_distance(TopologyStore& s, EdgeHandle e, double distance) {
    auto [a, b] = end_points(s, e);
    const double length = vec::distance(a, b);
    // For a length of 4, a distance of 1 gives t = 0.25, and 9 gives 2.25, clamped to 1. The
    // length test keeps a degenerate edge from dividing by zero.
    const double t = length > 1e-10 ? segment::clamp01(distance / length) : 0.0;
    return vertex_at(s, segment::point_at(a, b, t));
}

EdgeHandle trim(TopologyStore& s, EdgeHandle e, double t1, double t2) {
    auto [a, b] = end_points(s, e);
    return by_points(s, segment::point_at(a, b, segment::clamp01(t1)), segment::point_at(a, b, segment::clamp01(t2)));
}

EdgeHandle extend(TopologyStore& s, EdgeHandle e, double distance, bool both_sides) {
    auto [a, b] = end_points(s, e);
    const Point3 u = vec::normalize_or_zero(vec::sub(b, a));
    // The step has no sign, so the sign of distance only picks the end to move. On an edge from x
    // = 0 to x = 2, a distance of -3 moves the start to x = -3; with both_sides the end also
    // moves, to x = 5.
    const Point3 step = vec::scale(u, std::fabs(distance));
    Point3 from = a, to = b;
    if (both_sides || distance < 0.0) from = vec::sub(a, step);
    if (both_sides || distance > 0.0) to = vec::add(b, step);
    return by_points(s, from, to);
}

EdgeHandle set_length(TopologyStore& s, EdgeHandle e, double new_length) {
    auto [a, b] = end_points(s, e);
    const Point3 u = vec::normalize_or_zero(vec::sub(b, a));
    return by_points(s, a, vec::add(a, vec::scale(u, new_length)));
}

EdgeHandle normalize(TopologyStore& s, EdgeHandle e) { return set_length(s, e, 1.0); }

}  // namespace vf::Edge
