#include "graph/graph_connectivity.h"

#include <optional>

#include "graph/breadth_first.h"
#include "graph/depth_first.h"
#include "graph/graph_store.h"

namespace vf::GraphUtil {

using graph::kNone;

bool is_bipartite(const TopologyStore& s, GraphClusters g, double tolerance) {
    return graph::is_bipartite(read_located(s, g, tolerance).adjacency);
}

bool is_connected(const TopologyStore& s, GraphClusters g, double tolerance) {
    const LocatedGraph located = read_located(s, g, tolerance);
    const std::size_t n = located.adjacency.vertex_count();
    if (n < 2) return true;
    const std::uint32_t first = located.sources[0];
    if (first == kNone) return false;
    graph::BreadthFirst search(n);
    search.run(located.adjacency, first);
    return search.visited().size() == n;
}

std::vector<std::vector<VertexHandle>> connected_components(const TopologyStore& s, GraphClusters g,
                                                            double tolerance) {
    const LocatedGraph located = read_located(s, g, tolerance);
    std::vector<std::vector<VertexHandle>> out;
    for (const auto& component : graph::connected_components(located.adjacency))
        out.push_back(vertices_at(located.snapshot, component));
    return out;
}

std::vector<VertexHandle> cut_vertices(const TopologyStore& s, GraphClusters g, double tolerance) {
    const LocatedGraph located = read_located(s, g, tolerance);
    return vertices_at(located.snapshot, graph::cut_vertices(located.adjacency));
}

std::vector<EdgeHandle> bridges(const TopologyStore& s, GraphClusters g, double tolerance) {
    const LocatedGraph located = read_located(s, g, tolerance);
    const auto pairs = graph::bridges(located.adjacency);
    if (pairs.empty()) return {};
    const GraphSnapshot& snap = located.snapshot;
    const graph::Adjacency& adj = located.adjacency;
    // Each pair names the first edge whose ends match the two vertices'
    // positions, in either direction. Where neither vertex has an earlier one
    // within twice the tolerance (with room for rounding), every such edge was
    // located at the two, so it is the first entry of one's row naming the
    // other. Elsewhere the edges with an end near the first vertex are tried.
    const graph::PositionIndex apart(snap.positions, 2.0 * tolerance * (1.0 + 1e-9));
    std::vector<Point3> end_positions;
    std::optional<graph::PositionIndex> ends;
    std::vector<EdgeHandle> out;
    out.reserve(pairs.size());
    for (auto [a, b] : pairs) {
        const Point3& pa = snap.positions[a];
        const Point3& pb = snap.positions[b];
        std::size_t first = snap.edges.size();
        if (apart.first_match(pa) == a && apart.first_match(pb) == b) {
            for (std::size_t k = adj.offsets[a]; k < adj.offsets[a + 1] && first == snap.edges.size(); ++k)
                if (adj.targets[k] == b) first = adj.edges[k];
        } else {
            if (!ends) {
                end_positions.resize(snap.end_refs.size());
                for (std::size_t k = 0; k < end_positions.size(); ++k) end_positions[k] = snap.end_position(k);
                ends.emplace(end_positions, tolerance);
            }
            ends->for_each_match(pa, [&](std::uint32_t end) {
                const std::size_t k = end / 2;
                if (k < first && graph::edge_match(snap.end_position(2 * k), snap.end_position(2 * k + 1), pa, pb,
                                                   tolerance))
                    first = k;
            });
        }
        if (first < snap.edges.size()) out.push_back(snap.edges[first]);
    }
    return out;
}

}  // namespace vf::GraphUtil
