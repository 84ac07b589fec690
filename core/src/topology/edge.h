#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "topology/store.h"

namespace vf::Edge {

// Stored start and end vertex.
std::pair<VertexHandle, VertexHandle> vertices(const TopologyStore& s, EdgeHandle e);
VertexHandle start_vertex(const TopologyStore& s, EdgeHandle e);
VertexHandle end_vertex(const TopologyStore& s, EdgeHandle e);
Point3 start_point(const TopologyStore& s, EdgeHandle e);
Point3 end_point(const TopologyStore& s, EdgeHandle e);
std::vector<WireHandle> wires(const TopologyStore& s, EdgeHandle e);
std::vector<FaceHandle> faces(const TopologyStore& s, EdgeHandle e);
// Used by exactly two faces.
bool is_manifold(const TopologyStore& s, EdgeHandle e);

// The vertex records the two edges have in common, in the order of a's start and
// end: 0, 1 or 2 handles; coincident but distinct vertices are not shared.
std::vector<VertexHandle> shared_vertices(const TopologyStore& s, EdgeHandle a, EdgeHandle b);

// Both end points, start first, under one hold of the vertices lock.
std::pair<Point3, Point3> end_points(const TopologyStore& s, EdgeHandle e);

// Measures of one edge. d = end - start; sums as in utilities/vec3.h.
// |end - start| as sqrt((dx*dx + dy*dy) + dz*dz).
double length(const TopologyStore& s, EdgeHandle e);
// (dx*dx + dy*dy) + dz*dz.
double quadrance(const TopologyStore& s, EdgeHandle e);
// The unit direction, or the zero vector for a zero-length edge.
Point3 direction(const TopologyStore& s, EdgeHandle e);
// The left perpendicular in the XY plane, (-py, px, 0) with (px, py) the unit
// direction's XY part normalised again; (0, 0, 0) for a vertical or
// zero-length edge.
Point3 normal(const TopologyStore& s, EdgeHandle e);
Point3 midpoint(const TopologyStore& s, EdgeHandle e);
// start + t * d, t not clamped.
Point3 point_at(const TopologyStore& s, EdgeHandle e, double t);
// Parameter in [0, 1] of the edge's point closest to p (NaN for a NaN point).
double closest_parameter(const TopologyStore& s, EdgeHandle e, Point3 p);
double parameter_at_vertex(const TopologyStore& s, EdgeHandle e, VertexHandle v);
Point3 closest_point(const TopologyStore& s, EdgeHandle e, Point3 p);
double distance_to_point(const TopologyStore& s, EdgeHandle e, Point3 p);

// Comparisons of two edges by their unit directions u1, u2 (a zero-length
// edge has u = 0).
// Degrees in [0, 180]; 90 when either edge has zero length.
double angle(const TopologyStore& s, EdgeHandle a, EdgeHandle b);
// |u1 x u2|^2, the squared sine of the angle.
double spread(const TopologyStore& s, EdgeHandle a, EdgeHandle b);
// tolerance^2 > |u1 x u2|^2: opposite edges are parallel, a zero-length edge is
// parallel to every edge for a non-zero tolerance.
bool is_parallel(const TopologyStore& s, EdgeHandle a, EdgeHandle b, double tolerance);
// Parallel, and both ends of b within |tolerance| of a's line (of b's line for
// a zero-length a, whose point must then lie on it): parallel edges apart are
// not collinear.
bool is_collinear(const TopologyStore& s, EdgeHandle a, EdgeHandle b, double tolerance);
// |(e1 - s1) . ((s2 - s1) x (e2 - s1))| < tolerance: six times the volume of
// the tetrahedron of the four ends, an absolute bound that grows with size.
bool is_coplanar(const TopologyStore& s, EdgeHandle a, EdgeHandle b, double tolerance);

// Crossing of the two segments in the XY plane, z interpolated along `a`;
// `tolerance` is both the parallel threshold and the slack on both parameters.
// None for exactly parallel lines and for a crossing that is not finite.
std::optional<Point3> intersect_2d(const TopologyStore& s, EdgeHandle a, EdgeHandle b, double tolerance);
// Edges at the start vertex, then at the end vertex, without `e` and repeats.
std::vector<EdgeHandle> adjacent_edges(const TopologyStore& s, EdgeHandle e);
// Two new vertices, at `from` then at `to`, and the edge from the first to the second.
EdgeHandle by_points(TopologyStore& s, Point3 from, Point3 to);
// by_points from `origin` to origin + unit(direction) * length.
EdgeHandle by_origin_direction_length(TopologyStore& s, Point3 origin, Point3 direction, double length);

}  // namespace vf::Edge
