#include "graph/graph_connectivity.h"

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
    // Each pair names the first edge whose ends match the two vertices' positions
    // in either direction; such an edge has an end near the first vertex, so
    // only the edges with an end there are tried.
    std::vector<Point3> end_positions(snap.end_refs.size());
    for (std::size_t k = 0; k < end_positions.size(); ++k) end_positions[k] = snap.end_position(k);
    const graph::PositionIndex ends(end_positions, tolerance);
    std::vector<EdgeHandle> out;
    out.reserve(pairs.size());
    for (auto [a, b] : pairs) {
        const Point3& pa = snap.positions[a];
        const Point3& pb = snap.positions[b];
        std::size_t first = snap.edges.size();
        ends.for_each_match(pa, [&](std::uint32_t end) {
            const std::size_t k = end / 2;
            if (k < first && graph::edge_match(snap.end_position(2 * k), snap.end_position(2 * k + 1), pa, pb, tolerance))
                first = k;
        });
        if (first < snap.edges.size()) out.push_back(snap.edges[first]);
    }
    return out;
}

}  // namespace vf::GraphUtil
