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

}  // namespace vf::Edge
