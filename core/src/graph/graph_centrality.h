// Centralities of a graph in the store: each call locates the graph's
// vertices and edge ends once under its tolerance and scores every vertex of
// the vertex list, in its order.
#pragma once

#include <cstdint>
#include <vector>

#include "graph/graph_clusters.h"
#include "topology/store.h"

namespace vf::GraphUtil {

// max_iterations above graph::kMaxIterations is refused.
std::vector<double> pagerank(const TopologyStore& s, GraphClusters g, double tolerance, double damping,
                             std::uint64_t max_iterations, double convergence);
std::vector<double> betweenness_centrality(const TopologyStore& s, GraphClusters g, double tolerance,
                                           bool normalized);
// Each vertex searches from where its own position is located, so a vertex
// near an earlier graph vertex scores as that vertex.
std::vector<double> closeness_centrality(const TopologyStore& s, GraphClusters g, double tolerance);
std::vector<double> degree_centrality(const TopologyStore& s, GraphClusters g, double tolerance);

}  // namespace vf::GraphUtil
