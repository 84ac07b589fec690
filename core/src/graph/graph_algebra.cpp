#include "graph/graph_algebra.h"

#include <cstdint>
#include <vector>

#include "graph/edge_match_index.h"
#include "graph/graph_store.h"
#include "graph/position_index.h"
#include "utilities/parallel.h"

namespace vf::GraphUtil {

namespace {

constexpr std::size_t kGrain = 4096;

// Per vertex of `of`, whether its position matches a vertex of `in`.
std::vector<std::uint8_t> vertex_matches(const GraphSnapshot& of, const GraphSnapshot& in, double tolerance) {
    const graph::PositionIndex index(in.positions, tolerance);
    std::vector<std::uint8_t> out(of.positions.size());
    parallel::for_each_in_pieces(out.size(), kGrain,
                                 [&](std::size_t i) { out[i] = index.first_match(of.positions[i]) != graph::kNone; });
    return out;
}

// Per edge of `of`, whether it edge-matches an edge of `in`.
std::vector<std::uint8_t> edge_matches(const GraphSnapshot& of, const GraphSnapshot& in, double tolerance) {
    const graph::EdgeMatchIndex index(in.end_positions, tolerance);
    std::vector<std::uint8_t> out(of.edges.size());
    parallel::for_each_in_pieces(out.size(), kGrain, [&](std::size_t k) {
        out[k] = index.matches_any(of.end_positions[2 * k], of.end_positions[2 * k + 1]);
    });
    return out;
}

// Appends the items whose flag equals `keep`.
template <class H>
void append_flagged(std::vector<H>& out, const std::vector<H>& items, const std::vector<std::uint8_t>& flags,
                    bool keep) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (static_cast<bool>(flags[i]) == keep) out.push_back(items[i]);
}

// graph1's items kept by whether they match graph2's.
GraphClusters filter(TopologyStore& s, GraphClusters graph1, GraphClusters graph2, double tolerance, bool matched) {
    const GraphSnapshot a = read_graph(s, graph1);
    const GraphSnapshot b = read_graph(s, graph2);
    std::vector<VertexHandle> vertices;
    std::vector<EdgeHandle> edges;
    append_flagged(vertices, a.vertices, vertex_matches(a, b, tolerance), matched);
    append_flagged(edges, a.edges, edge_matches(a, b, tolerance), matched);
    return make_graph(s, vertices, edges);
}

}  // namespace

GraphClusters graph_union(TopologyStore& s, GraphClusters graph1, GraphClusters graph2, double tolerance) {
    const GraphSnapshot a = read_graph(s, graph1);
    const GraphSnapshot b = read_graph(s, graph2);
    std::vector<VertexHandle> vertices = a.vertices;
    std::vector<EdgeHandle> edges = a.edges;
    append_flagged(vertices, b.vertices, vertex_matches(b, a, tolerance), false);
    append_flagged(edges, b.edges, edge_matches(b, a, tolerance), false);
    return make_graph(s, vertices, edges);
}

GraphClusters intersection(TopologyStore& s, GraphClusters graph1, GraphClusters graph2, double tolerance) {
    return filter(s, graph1, graph2, tolerance, true);
}

GraphClusters difference(TopologyStore& s, GraphClusters graph1, GraphClusters graph2, double tolerance) {
    return filter(s, graph1, graph2, tolerance, false);
}

GraphClusters symmetric_difference(TopologyStore& s, GraphClusters graph1, GraphClusters graph2, double tolerance) {
    const GraphClusters d1 = difference(s, graph1, graph2, tolerance);
    const GraphClusters d2 = difference(s, graph2, graph1, tolerance);
    return graph_union(s, d1, d2, tolerance);
}

}  // namespace vf::GraphUtil
