/*
 * Measures distances in hops, with edge lengths playing no part. Each query locates the graph
 * once, turns the given vertices into vertex-list positions, runs a breadth-first routine over the
 * adjacency and maps positions back to handles through the same snapshot. Radius, center and
 * periphery are derived from the list of eccentricities, in which -1 marks a vertex that was not
 * located. Only path writes to the store, after its search has finished.
 */
#include "graph/graph_distance.h"

#include <algorithm>

#include "graph/breadth_first.h"
#include "graph/graph_store.h"
#include "topology/vertex.h"
#include "topology/wire.h"

namespace vf::GraphUtil {

using graph::kNone;

std::vector<std::int32_t> depth_map(const TopologyStore& s, GraphClusters g, VertexHandle source, double tolerance) {
    const LocatedGraph located = read_located(s, g, tolerance);
    // A source that is not located is passed on as kNone, and the result then holds -1 throughout.
    return graph::depth_map(located.adjacency, located.locate(Vertex::point(s, source)));
}

std::vector<std::int32_t> eccentricity(const TopologyStore& s, GraphClusters g, double tolerance) {
    const LocatedGraph located = read_located(s, g, tolerance);
    // The sources give, per vertex, the position it is located at, so coinciding vertices are
    // measured from the same place.
    return graph::eccentricities(located.adjacency, located.sources);
}

std::optional<std::int32_t> distance(const TopologyStore& s, GraphClusters g, VertexHandle v1, VertexHandle v2,
                                     double tolerance) {
    const LocatedGraph located = read_located(s, g, tolerance);
    const std::uint32_t i = located.locate(Vertex::point(s, v1));
    if (i == kNone) return std::nullopt;
    const std::uint32_t j = located.locate(Vertex::point(s, v2));
    if (j == kNone) return std::nullopt;
    graph::BreadthFirst search(located.adjacency.vertex_count());
    search.run(located.adjacency, i, j);
    // A negative depth means the search never arrived at j, as when the two lie in different
    // components.
    const std::int32_t d = search.depth(j);
    if (d < 0) return std::nullopt;
    return d;
}

std::int32_t diameter(const TopologyStore& s, GraphClusters g, double tolerance) {
    const LocatedGraph located = read_located(s, g, tolerance);
    return graph::largest_eccentricity(located.adjacency, located.sources);
}

namespace {

// The smallest eccentricity that is 0 or more, -1 when there is none.
std::int32_t smallest_reached(const std::vector<std::int32_t>& e) {
    // Here -1 doubles as "nothing found yet": {-1, 3, 2} takes 3, then 2, while {-1, -1} leaves
    // -1.
    std::int32_t best = -1;
    for (std::int32_t x : e)
        if (x >= 0 && (best < 0 || x < best)) best = x;
    return best;
}

// Expects e in vertex-list order, since index i picks the handle. When wanted is -1 because no
// entry is 0 or more, every entry equals it and all vertices are returned.
std::vector<VertexHandle> with_eccentricity(const LocatedGraph& located, const std::vector<std::int32_t>& e,
                                            std::int32_t wanted) {
    std::vector<VertexHandle> out;
    for (std::size_t i = 0; i < e.size(); ++i)
        if (e[i] == wanted) out.push_back(located.snapshot.vertices[i]);
    return out;
}

}  // namespace

std::int32_t radius(const TopologyStore& s, GraphClusters g, double tolerance) {
    return smallest_reached(eccentricity(s, g, tolerance));
}

std::vector<VertexHandle> center(const TopologyStore& s, GraphClusters g, double tolerance) {
    // Located once and kept, so that the eccentricities and the returned handles refer to the same
    // vertex list. Eccentricities stay within a component: a chain of three plus a separate edge
    // gives {2, 1, 2, 1, 1}, so the center is the middle vertex and both ends of the edge. A
    // located vertex without edges has 0 and would displace them all.
    const LocatedGraph located = read_located(s, g, tolerance);
    const std::vector<std::int32_t> e = graph::eccentricities(located.adjacency, located.sources);
    return with_eccentricity(located, e, smallest_reached(e));
}

std::vector<VertexHandle> periphery(const TopologyStore& s, GraphClusters g, double tolerance) {
    const LocatedGraph located = read_located(s, g, tolerance);
    const std::vector<std::int32_t> e = graph::eccentricities(located.adjacency, located.sources);
    // Unlike diameter, which reports 0 when nothing is located, this keeps -1, so the comparison
    // then matches every vertex.
    const std::int32_t largest = e.empty() ? -1 : *std::max_element(e.begin(), e.end());
    return with_eccentricity(located, e, largest);
}

std::optional<std::vector<VertexHandle>> shortest_path(const TopologyStore& s, GraphClusters g, VertexHandle start,
                                                       VertexHandle end, double tolerance) {
    const LocatedGraph located = read_located(s, g, tolerance);
    const std::uint32_t a = located.locate(Vertex::point(s, start));
    if (a == kNone) return std::nullopt;
    const std::uint32_t b = located.locate(Vertex::point(s, end));
    if (b == kNone) return std::nullopt;
    const std::vector<std::uint32_t> positions = graph::breadth_first_path(located.adjacency, a, b);
    // An empty list stands for "not reached" and becomes nullopt, so a caller never gets an empty
    // path.
    if (positions.empty()) return std::nullopt;
    return vertices_at(located.snapshot, positions);
}

std::optional<WireHandle> path(TopologyStore& s, GraphClusters g, VertexHandle start, VertexHandle end,
                               double tolerance) {
    std::optional<std::vector<VertexHandle>> vertices = shortest_path(s, g, start, end, tolerance);
    // A wire needs at least two vertices; start and end located at one vertex give a path too
    // short for that.
    if (!vertices || vertices->size() < 2) return std::nullopt;
    return Wire::by_vertices(s, std::move(*vertices), false);
}

}  // namespace vf::GraphUtil
