// How a graph in the store hangs together: two-colouring, connectedness,
// components, articulation points and bridges, over the adjacency of one call.
#pragma once

#include <vector>

#include "graph/graph_clusters.h"
#include "topology/store.h"

namespace vf::GraphUtil {

bool is_bipartite(const TopologyStore& s, GraphClusters g, double tolerance);
// True below two vertices; else when the search from the first vertex of the
// vertex list (located again by position) reaches every vertex.
bool is_connected(const TopologyStore& s, GraphClusters g, double tolerance);
// In the order of their lowest vertex-list position, each breadth-first from it.
std::vector<std::vector<VertexHandle>> connected_components(const TopologyStore& s, GraphClusters g,
                                                            double tolerance);
// In vertex-list order.
std::vector<VertexHandle> cut_vertices(const TopologyStore& s, GraphClusters g, double tolerance);
// In the order the search finishes each bridge's child end; each bridge is the
// first edge of the edge list whose ends lie near its two vertices.
std::vector<EdgeHandle> bridges(const TopologyStore& s, GraphClusters g, double tolerance);

}  // namespace vf::GraphUtil
