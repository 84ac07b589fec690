#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "topology/store.h"

namespace vf::Cluster {

// One member per handle, in order, repeats kept. The store refuses a handle
// naming no record, so the members of a live cluster are live.
ClusterHandle by_vertices(TopologyStore& s, const std::vector<VertexHandle>& vertices);
ClusterHandle by_edges(TopologyStore& s, const std::vector<EdgeHandle>& edges);
ClusterHandle by_faces(TopologyStore& s, const std::vector<FaceHandle>& faces);
ClusterHandle by_cells(TopologyStore& s, const std::vector<CellHandle>& cells);

std::vector<AnyHandle> members(const TopologyStore& s, ClusterHandle c);
// Number of members, repeats counted; read without copying the member list.
std::size_t size(const TopologyStore& s, ClusterHandle c);
bool is_empty(const TopologyStore& s, ClusterHandle c);
// Largest dimension of a member's kind (a sub-cluster counts as 3); none
// without members.
std::optional<int> highest_dimension(const TopologyStore& s, ClusterHandle c);

// Entities at or below each member's kind, members in stored order, repeats
// removed.
std::vector<VertexHandle> vertices(const TopologyStore& s, ClusterHandle c);
std::vector<EdgeHandle> edges(const TopologyStore& s, ClusterHandle c);
std::vector<FaceHandle> faces(const TopologyStore& s, ClusterHandle c);
std::vector<CellHandle> cells(const TopologyStore& s, ClusterHandle c);
// Plain mean of the cluster's vertices; the origin when it has none.
Point3 center_of_mass(const TopologyStore& s, ClusterHandle c);
// Extent of the cluster's vertices from the first one on; a NaN never wins
// against a number (either way round). Six zeros without vertices.
BoundingBox bounding_box(const TopologyStore& s, ClusterHandle c);

}  // namespace vf::Cluster
