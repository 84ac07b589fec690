// The dual graph of one entity: a graph vertex per element (each cell of a
// cell complex, each face of a shell, each edge of a wire; the entity itself
// for a vertex, edge, face or cell) and, when asked, a graph edge between two
// elements that share a sub-element. Sharing is decided by geometry rounded to
// the tolerance, never by shared records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "graph/graph_clusters.h"
#include "topology/store.h"

namespace vf::GraphUtil {

// The tolerance of Graph.ByTopology when none is given.
inline constexpr double kTopologyTolerance = 0.0001;

// A dual graph has at most this many edges (about 2 GB of edge records), and
// its elements may share keys in at most kMaxKeyPairs pairs before the
// repeats are dropped; larger results are refused before any record is made.
inline constexpr std::size_t kMaxDualEdges = 10'000'000;
inline constexpr std::size_t kMaxKeyPairs = 100'000'000;

// v times the reciprocal of the tolerance, rounded half away from zero, to a
// signed 64-bit integer with saturation (NaN gives 0).
std::int64_t key_round(double v, double reciprocal) noexcept;

// "(x,y,z)" of the rounded coordinates of one vertex record.
std::string vertex_geometry_key(const TopologyStore& s, VertexHandle v, double tolerance);

// Appends one vertex per element in element order (none for a vertex, whose
// graph vertex is the record itself, or for a cluster, whose graph is empty),
// then the graph edges when `direct` is set (wires, shells and cell complexes
// only), then the vertex cluster and the edge cluster.
GraphClusters by_topology(TopologyStore& s, AnyHandle topology, bool direct, double tolerance);

}  // namespace vf::GraphUtil
