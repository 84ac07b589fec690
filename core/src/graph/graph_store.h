// The one layer between the store and the graph algorithms: a graph's two
// clusters are read into plain arrays (every position under one hold of the
// vertices lock), its vertices located by position under the call's
// tolerance, and new graphs written back as two clusters. A located graph is
// kept for the calls that follow (read_cache).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "graph/adjacency.h"
#include "graph/graph_clusters.h"
#include "graph/position_index.h"
#include "topology/store.h"

namespace vf::GraphUtil {

// The tolerance of the graph methods that take none.
inline constexpr double kDefaultTolerance = 0.001;

// A graph copied out of the store.
struct GraphSnapshot {
    std::vector<VertexHandle> vertices;  // the vertex list: members in order, repeats dropped
    std::vector<Point3> positions;       // one per vertex-list entry
    std::vector<EdgeHandle> edges;       // the edge list
    // Two per edge (start, end): the vertex-list position of the end's own
    // vertex record, or, for a record outside the list, the vertex count plus
    // the end's place in `outside`.
    std::vector<std::uint32_t> end_refs;
    std::vector<Point3> outside;  // positions of the ends outside the vertex list

    const Point3& end_position(std::size_t k) const noexcept {
        const std::uint32_t r = end_refs[k];
        return r < positions.size() ? positions[r] : outside[r - positions.size()];
    }
};

// The vertex list and the edge list: members in order, repeats dropped.
std::vector<VertexHandle> vertices(const TopologyStore& s, GraphClusters g);
std::vector<EdgeHandle> edges(const TopologyStore& s, GraphClusters g);

// The vertex list and its positions only.
GraphSnapshot read_vertices(const TopologyStore& s, GraphClusters g);
GraphSnapshot read_graph(const TopologyStore& s, GraphClusters g);

// A snapshot with its vertices and edge ends located under one tolerance.
// Moved, never copied: the index refers to the snapshot's positions.
struct LocatedGraph {
    LocatedGraph() = default;
    LocatedGraph(LocatedGraph&&) = default;
    LocatedGraph(const LocatedGraph&) = delete;

    GraphSnapshot snapshot;
    graph::PositionIndex index;          // over the vertex positions
    std::vector<std::uint32_t> sources;  // where each vertex's own position is located, or kNone
    std::vector<std::uint32_t> ends;     // where each edge end is located, two per edge
    graph::Adjacency adjacency;

    std::uint32_t locate(const Point3& p) const { return index.first_match(p); }
};

// The graph located under `tolerance`: read now, or the same read kept from an
// earlier call. Shared, never changed.
std::shared_ptr<const LocatedGraph> read_located(const TopologyStore& s, GraphClusters g, double tolerance);
// Read now, never kept.
LocatedGraph read_located_now(const TopologyStore& s, GraphClusters g, double tolerance);

// A new graph: the vertex cluster, then the edge cluster. Every handle is
// checked before either is appended.
GraphClusters make_graph(TopologyStore& s, const std::vector<VertexHandle>& vertices,
                         const std::vector<EdgeHandle>& edges);

// Vertex handles of a list of positions.
std::vector<VertexHandle> vertices_at(const GraphSnapshot& g, const std::vector<std::uint32_t>& positions);

}  // namespace vf::GraphUtil
