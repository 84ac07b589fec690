/*
 * Answers each set operation on two graphs by reading both into snapshots, flagging the items of
 * one that match the other, and copying record handles by flag into a new graph. Intersection and
 * difference share one routine and differ just in which flag value they keep. Union flags the
 * second graph against the first, and symmetric difference is built from the other operations.
 */
#include "graph/graph_algebra.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "graph/edge_match_index.h"
#include "graph/graph_store.h"
#include "graph/position_index.h"
#include "utilities/parallel.h"

namespace vf::GraphUtil {

namespace {

constexpr std::size_t kGrain = 4096;

// Both graphs, read side by side.
std::pair<GraphSnapshot, GraphSnapshot> read_both(const TopologyStore& s, GraphClusters graph1, GraphClusters graph2) {
    std::pair<GraphSnapshot, GraphSnapshot> out;
    parallel::both([&] { out.first = read_graph(s, graph1); }, [&] { out.second = read_graph(s, graph2); });
    return out;
}

// Per vertex and per edge of `of`, whether it matches a vertex or an edge of
// `in`; the two indexes are built side by side.
struct Matches {
    // One byte per flag, not a packed vector<bool>: parallel pieces write neighbouring flags at
    // once, and packed bits would share a byte and race.
    std::vector<std::uint8_t> vertices, edges;
};

// The start and end position of each edge, two per edge.
std::vector<Point3> end_positions(const GraphSnapshot& g) {
    // Edge k's ends land at 2k and 2k + 1, the layout EdgeMatchIndex expects.
    std::vector<Point3> out(g.end_refs.size());
    for (std::size_t k = 0; k < out.size(); ++k) out[k] = g.end_position(k);
    return out;
}

Matches matches(const GraphSnapshot& of, const GraphSnapshot& in, double tolerance) {
    std::optional<graph::PositionIndex> vertex_index;
    // Under a tolerance of 0, below 0 or NaN this index matches nothing, so an intersection then
    // has no edges and a union keeps all edges of both graphs.
    std::optional<graph::EdgeMatchIndex> edge_index;
    parallel::both([&] { vertex_index.emplace(in.positions, tolerance); },
                   [&] { edge_index.emplace(end_positions(in), tolerance); });
    Matches out{std::vector<std::uint8_t>(of.positions.size()), std::vector<std::uint8_t>(of.edges.size())};
    parallel::for_each_in_pieces(out.vertices.size(), kGrain, [&](std::size_t i) {
        out.vertices[i] = vertex_index->first_match(of.positions[i]) != graph::kNone;
    });
    parallel::for_each_in_pieces(out.edges.size(), kGrain, [&](std::size_t k) {
        out.edges[k] = edge_index->matches_any(of.end_position(2 * k), of.end_position(2 * k + 1));
    });
    return out;
}

// Appends the items whose flag equals `keep`.
template <class H>
void append_flagged(std::vector<H>& out, const std::vector<H>& items, const std::vector<std::uint8_t>& flags,
                    bool keep) {
    // Needs one flag per item, in the same order; kept items stay in list order.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (static_cast<bool>(flags[i]) == keep) out.push_back(items[i]);
}

// graph1's items kept by whether they match graph2's.
GraphClusters filter(TopologyStore& s, GraphClusters graph1, GraphClusters graph2, double tolerance, bool matched) {
    const auto [a, b] = read_both(s, graph1, graph2);
    const Matches m = matches(a, b, tolerance);
    std::vector<VertexHandle> vertices;
    std::vector<EdgeHandle> edges;
    append_flagged(vertices, a.vertices, m.vertices, matched);
    append_flagged(edges, a.edges, m.edges, matched);
    return make_graph(s, vertices, edges);
}

}  // namespace

GraphClusters graph_union(TopologyStore& s, GraphClusters graph1, GraphClusters graph2, double tolerance) {
    const auto [a, b] = read_both(s, graph1, graph2);
    // Flags belong to the first argument, so b is tested against a here, the reverse of filter.
    // Items of b are not compared with each other: two coincident vertices of b that miss a are
    // both appended.
    const Matches m = matches(b, a, tolerance);
    std::vector<VertexHandle> vertices = a.vertices;
    std::vector<EdgeHandle> edges = a.edges;
    append_flagged(vertices, b.vertices, m.vertices, false);
    append_flagged(edges, b.edges, m.edges, false);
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
    // Nothing in d2 matches an item of graph1, and d1 holds just items of graph1, so this union
    // drops nothing and yields d1 followed by d2.
    return graph_union(s, d1, d2, tolerance);
}

}  // namespace vf::GraphUtil
