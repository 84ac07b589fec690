#pragma once

#include <vector>

#include "topology/store.h"

namespace vf::Cluster {

ClusterHandle by_vertices(TopologyStore& s, const std::vector<VertexHandle>& vertices);
ClusterHandle by_edges(TopologyStore& s, const std::vector<EdgeHandle>& edges);

std::vector<AnyHandle> members(const TopologyStore& s, ClusterHandle c);
// Entities at or below each member's kind, members in stored order, repeats removed.
std::vector<VertexHandle> vertices(const TopologyStore& s, ClusterHandle c);
std::vector<EdgeHandle> edges(const TopologyStore& s, ClusterHandle c);
std::vector<FaceHandle> faces(const TopologyStore& s, ClusterHandle c);
std::vector<CellHandle> cells(const TopologyStore& s, ClusterHandle c);
// Plain mean of the cluster's vertices; the origin when it has none.
Point3 center_of_mass(const TopologyStore& s, ClusterHandle c);

}  // namespace vf::Cluster
