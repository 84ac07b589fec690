// Communities and partitions of a graph in the store: local moving and
// modularity, and the partition methods chosen by name. Labels follow the
// vertex list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graph/graph_clusters.h"
#include "topology/store.h"

namespace vf::GraphUtil {

// max_iterations (sweeps) above graph::kMaxIterations is refused.
std::vector<std::uint32_t> louvain(const TopologyStore& s, GraphClusters g, double tolerance, double resolution,
                                   std::uint64_t max_iterations);
// 0.0 for a partition that is not one label per vertex.
double modularity(const TopologyStore& s, GraphClusters g, const std::vector<std::uint64_t>& partition,
                  double tolerance);

// "fiedler" and "spectral" select the spectral split, "betweenness" and
// "girvan-newman" the edge-betweenness method, in any case; every other text
// label propagation. num_partitions (2 when absent) is read by the first two.
std::vector<std::uint32_t> partition(const TopologyStore& s, GraphClusters g, const std::string& method,
                                     std::optional<std::uint64_t> num_partitions, double tolerance);
// The graph's vertices grouped by the labels of `partition` (two parts where
// a count is read), groups in label order, empty ones dropped.
std::vector<std::vector<VertexHandle>> community_partition(const TopologyStore& s, GraphClusters g,
                                                           const std::string& method, double tolerance);

}  // namespace vf::GraphUtil
