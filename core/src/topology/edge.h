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

// |end - start| as sqrt((dx*dx + dy*dy) + dz*dz).
double length(const TopologyStore& s, EdgeHandle e);
// The vertex records the two edges have in common, in the order of a's start and
// end: 0, 1 or 2 handles; coincident but distinct vertices are not shared.
std::vector<VertexHandle> shared_vertices(const TopologyStore& s, EdgeHandle a, EdgeHandle b);
// Geometry.
// Direction test only: parallel and anti-parallel edges far apart count too.
bool is_collinear(const TopologyStore& s, EdgeHandle a, EdgeHandle b, double tolerance);
// Crossing of the two segments in the XY plane, z interpolated along `a`;
// `tolerance` is both the parallel threshold and the slack on both parameters.
std::optional<Point3> intersect_2d(const TopologyStore& s, EdgeHandle a, EdgeHandle b, double tolerance);
Point3 closest_point(const TopologyStore& s, EdgeHandle e, Point3 p);
// Edges at the start vertex, then at the end vertex, without `e` and repeats.
std::vector<EdgeHandle> adjacent_edges(const TopologyStore& s, EdgeHandle e);
// Two new vertices at a and b and the edge between them (shared if one exists).
EdgeHandle by_points(TopologyStore& s, Point3 a, Point3 b);
// Two new vertices and the edge from the first to the second.
EdgeHandle by_origin_direction_length(TopologyStore& s, Point3 origin, Point3 direction, double length);
// The same from the face's centre of mass along its normal; nothing, and no
// record made, for a face without a normal.
std::optional<EdgeHandle> by_face_normal(TopologyStore& s, FaceHandle face, double length);

}  // namespace vf::Edge
