// The graph value in the store: building graphs from vertices and edges or an
// adjacency matrix, their counts, and the edits and
// membership tests by position. Edits never change a graph: each makes two new
// clusters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "graph/graph_clusters.h"
#include "topology/store.h"

namespace vf::GraphUtil {

// Member counts, repeats counted.
std::size_t order(const TopologyStore& s, GraphClusters g);
std::size_t size(const TopologyStore& s, GraphClusters g);
// A new cluster of the vertex list followed by the edge list.
ClusterHandle topology(TopologyStore& s, GraphClusters g);

GraphClusters by_vertices_edges(TopologyStore& s, const std::vector<VertexHandle>& vertices,
                                const std::vector<EdgeHandle>& edges);
// An edge for every nonzero entry (i, j) of the strict upper triangle, row by
// row; vertex i is given vertex i when exactly one is given per row, else a
// new vertex at (i mod 10, i div 10, 0).
GraphClusters by_adjacency_matrix(TopologyStore& s, const std::vector<std::vector<std::int32_t>>& matrix,
                                  const std::optional<std::vector<VertexHandle>>& vertices);

GraphClusters add_vertex(TopologyStore& s, GraphClusters g, VertexHandle vertex);
GraphClusters add_edge(TopologyStore& s, GraphClusters g, EdgeHandle edge);
// Without every vertex closer than the tolerance to `vertex` and every edge
// with an end closer than that.
GraphClusters remove_vertex(TopologyStore& s, GraphClusters g, VertexHandle vertex, double tolerance);
// Without every edge in edge match with `edge`, either direction.
GraphClusters remove_edge(TopologyStore& s, GraphClusters g, EdgeHandle edge, double tolerance);
bool contains_vertex(const TopologyStore& s, GraphClusters g, VertexHandle vertex, double tolerance);
bool contains_edge(const TopologyStore& s, GraphClusters g, EdgeHandle edge, double tolerance);
// The graph vertex nearest to `target` (the earliest of equals); none when no
// distance is finite.
std::optional<VertexHandle> nearest_vertex(const TopologyStore& s, GraphClusters g, VertexHandle target);

}  // namespace vf::GraphUtil
