// Graphs derived from a graph, made of new records: the quotient of a
// labelling (one vertex per label, one edge per pair of adjacent parts) and
// the line graph (one vertex per edge, joined where two edges meet).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graph/graph_clusters.h"
#include "topology/store.h"

namespace vf::GraphUtil {

// A quotient has one vertex per label value up to the largest label: at most
// this many, or as many as the graph has vertices when that is more (each
// part is a vertex record, about 100 bytes).
inline constexpr std::uint64_t kMaxQuotientParts = 10'000'000;
// A line graph has at most this many edges (about 200 bytes of records each).
inline constexpr std::uint64_t kMaxLineGraphEdges = 10'000'000;

// Part c at the mean position of the vertices labelled c, or at (c, 0, 0)
// when none is; parts joined once, in the direction of the first adjacency
// met between them in vertex-list order. The empty graph when the partition
// is not one label per vertex. A larger part count than allowed above is
// refused before any record is made.
GraphClusters quotient(TopologyStore& s, GraphClusters g, const std::vector<std::uint64_t>& partition,
                       double tolerance);

// Vertex i at the midpoint of edge i (edge-list order); i joined to each later
// j (from i to j, in order of i, then j) when an end of one lies within the
// tolerance of an end of the other. Refused before any record is made when
// the joins would be more than allowed above.
GraphClusters line_graph(TopologyStore& s, GraphClusters g, double tolerance);

}  // namespace vf::GraphUtil
