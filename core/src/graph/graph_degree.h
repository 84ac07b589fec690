// Degrees and adjacency of a graph in the store: each call locates the graph's
// vertices and edge ends once under its tolerance and answers from that
// adjacency. A degree counts the joining edges whose two ends were located at
// two different graph vertices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graph/graph_clusters.h"
#include "topology/store.h"

namespace vf::GraphUtil {

// An adjacency matrix of more vertices is refused (n^2 entries, and as many
// Python objects).
inline constexpr std::size_t kMaxMatrixVertices = 8192;

// Rows of neighbour positions in vertex-list order, each in edge order,
// repeats kept.
std::vector<std::vector<std::uint64_t>> adjacency_list(const TopologyStore& s, GraphClusters g, double tolerance);
// 1 where j occurs in row i, else 0.
std::vector<std::vector<std::int32_t>> adjacency_matrix(const TopologyStore& s, GraphClusters g, double tolerance);
// The degree of the graph vertex located for `vertex`; 0 when none is.
std::uint64_t vertex_degree(const TopologyStore& s, GraphClusters g, VertexHandle vertex, double tolerance);
// Every vertex's degree, largest first.
std::vector<std::uint64_t> degree_sequence(const TopologyStore& s, GraphClusters g, double tolerance);
// The largest and smallest degree; 0 without vertices.
std::uint64_t maximum_delta(const TopologyStore& s, GraphClusters g, double tolerance);
std::uint64_t minimum_delta(const TopologyStore& s, GraphClusters g, double tolerance);
std::vector<VertexHandle> isolated_vertices(const TopologyStore& s, GraphClusters g, double tolerance);
// Per edge in edge order: when its start lies near `vertex`, the graph vertex
// located for its end, else when its end lies near, the one located for its
// start (once per joining edge; nothing where that end is not located).
std::vector<VertexHandle> adjacent_vertices(const TopologyStore& s, GraphClusters g, VertexHandle vertex,
                                            double tolerance);
// Edges per possible pair, from the member counts: 0 below two vertices.
double density(const TopologyStore& s, GraphClusters g);
// True when every two distinct graph vertices are joined by at least one edge
// (after locating the ends under the default tolerance).
bool is_complete(const TopologyStore& s, GraphClusters g);

}  // namespace vf::GraphUtil
