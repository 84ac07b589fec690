// Hop-count distances of a graph in the store: depth maps, eccentricities and
// what follows from them, and breadth-first paths made into wires. Each
// source is located by position, so a vertex near an earlier graph vertex
// answers as that vertex.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "graph/graph_clusters.h"
#include "topology/store.h"

namespace vf::GraphUtil {

// Hop counts in vertex-list order from the graph vertex located for `source`;
// -1 where the search does not arrive (everywhere when nothing is located).
std::vector<std::int32_t> depth_map(const TopologyStore& s, GraphClusters g, VertexHandle source, double tolerance);
// Per vertex, the largest hop count from it within its component; -1 when it
// is not located.
std::vector<std::int32_t> eccentricity(const TopologyStore& s, GraphClusters g, double tolerance);
// Hop count from v1 to v2; none when either is not located or v2 is not reached.
std::optional<std::int32_t> distance(const TopologyStore& s, GraphClusters g, VertexHandle v1, VertexHandle v2,
                                     double tolerance);
// The largest eccentricity; 0 when nothing is located.
std::int32_t diameter(const TopologyStore& s, GraphClusters g, double tolerance);
// The smallest eccentricity that is 0 or more; -1 when there is none.
std::int32_t radius(const TopologyStore& s, GraphClusters g, double tolerance);
// The vertices whose eccentricity is the radius (all of them when no
// eccentricity is 0 or more), and those whose eccentricity is the largest.
std::vector<VertexHandle> center(const TopologyStore& s, GraphClusters g, double tolerance);
std::vector<VertexHandle> periphery(const TopologyStore& s, GraphClusters g, double tolerance);
// The graph's own vertex records along the breadth-first path from the vertex
// located for `start` to the one located for `end`; none when either is not
// located or `end` is not reached.
std::optional<std::vector<VertexHandle>> shortest_path(const TopologyStore& s, GraphClusters g, VertexHandle start,
                                                       VertexHandle end, double tolerance);
// That path as a new open wire; none as above and when both ends are located
// at one vertex.
std::optional<WireHandle> path(TopologyStore& s, GraphClusters g, VertexHandle start, VertexHandle end,
                               double tolerance);

}  // namespace vf::GraphUtil
