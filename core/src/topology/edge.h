#pragma once

#include <utility>
#include <vector>

#include "store.h"

namespace vf::Edge {

// Stored start and end vertex.
std::pair<VertexHandle, VertexHandle> vertices(const TopologyStore& s, EdgeHandle e);
VertexHandle start_vertex(const TopologyStore& s, EdgeHandle e);
VertexHandle end_vertex(const TopologyStore& s, EdgeHandle e);
Point3 start_point(const TopologyStore& s, EdgeHandle e);
Point3 end_point(const TopologyStore& s, EdgeHandle e);
std::vector<WireHandle> wires(const TopologyStore& s, EdgeHandle e);
std::vector<FaceHandle> faces(const TopologyStore& s, EdgeHandle e);

// |end - start| as sqrt((dx*dx + dy*dy) + dz*dz).
double length(const TopologyStore& s, EdgeHandle e);
// The vertex records the two edges have in common, in the order of a's start and
// end: 0, 1 or 2 handles; coincident but distinct vertices are not shared.
std::vector<VertexHandle> shared_vertices(const TopologyStore& s, EdgeHandle a, EdgeHandle b);

}  // namespace vf::Edge
