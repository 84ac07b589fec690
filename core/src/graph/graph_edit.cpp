/*
 * Builds graphs and edits them by composing new member lists, leaving the given graph's clusters
 * as they were. An edit reads the current vertices and edges, filters or extends the lists and
 * passes them to make_graph, so the surviving members keep their handles and only the grouping is
 * new. Removal and membership tests compare positions, not handles, so a separate vertex or edge
 * at the same place matches. Callers must go on with the returned GraphClusters to see an edit.
 */
#include "graph/graph_edit.h"

#include <limits>
#include <string>

#include "graph/graph_store.h"
#include "graph/position_index.h"
#include "topology/cluster.h"
#include "topology/edge.h"
#include "topology/vertex.h"
#include "topology/views.h"

namespace vf::GraphUtil {

using graph::match_distance;
using graph::within;

namespace {

// Both positions come from one read. Callers pass them to edge_match, which accepts either
// direction, so their order does not affect the result.
std::pair<Point3, Point3> edge_positions(const TopologyStore& s, EdgeHandle e) {
    auto [a, b] = Edge::vertices(s, e);
    std::vector<Point3> p = Vertex::points(s, {a, b});
    return {p[0], p[1]};
}

}  // namespace

std::size_t order(const TopologyStore& s, GraphClusters g) { return Cluster::size(s, g.vertices); }

std::size_t size(const TopologyStore& s, GraphClusters g) { return Cluster::size(s, g.edges); }

ClusterHandle topology(TopologyStore& s, GraphClusters g) {
    std::vector<VertexHandle> v = vertices(s, g);
    std::vector<EdgeHandle> e = edges(s, g);
    // The members are widened to AnyHandle so that vertices and edges fit in one list, vertices
    // first.
    std::vector<AnyHandle> members(v.begin(), v.end());
    members.insert(members.end(), e.begin(), e.end());
    return s.add_cluster(std::move(members));
}

GraphClusters by_vertices_edges(TopologyStore& s, const std::vector<VertexHandle>& vertices,
                                const std::vector<EdgeHandle>& edges) {
    // The description is handed over as a function beside the work, to name the graph's size if
    // memory runs out.
    return out_of_memory_for(
        [&] { return "a graph of " + std::to_string(vertices.size()) + " vertices and " + std::to_string(edges.size()) + " edges"; },
        [&] { return make_graph(s, vertices, edges); });
}

GraphClusters by_adjacency_matrix(TopologyStore& s, const std::vector<std::vector<std::int32_t>>& matrix,
                                  const std::optional<std::vector<VertexHandle>>& given) {
    const std::size_t n = matrix.size();
    if (n == 0) return make_graph(s, {}, {});
    std::vector<VertexHandle> v;
    // A given list of any other length is ignored, and new vertices are made instead.
    if (given && given->size() == n) {
        v = *given;
        // The view lasts only to the end of this block, so it is gone before add_edge writes to
        // the store.
        ReadView<TopologyKind::Vertex> view(s);  // refused before any edge is made
        for (VertexHandle h : v) view.at(h);
    } else {
        v.reserve(n);
        // Integer division puts ten vertices in a row: i = 23 lands at (3, 2, 0). No two share a
        // position.
        for (std::size_t i = 0; i < n; ++i)
            v.push_back(s.add_vertex(static_cast<double>(i % 10), static_cast<double>(i / 10), 0.0));
    }
    std::vector<EdgeHandle> e;
    for (std::size_t i = 0; i < n; ++i) {
        // Rows may be ragged. A short row counts as zero beyond its end, and entries past column n
        // are skipped because no vertex belongs to them.
        const std::size_t end = std::min(n, matrix[i].size());
        // Starting at i + 1 leaves the diagonal and the lower triangle unread: a symmetric matrix
        // gives one edge per pair and no loops, and an entry set only at (2, 0) gives none.
        for (std::size_t j = i + 1; j < end; ++j)
            if (matrix[i][j] != 0) e.push_back(s.add_edge(v[i], v[j]));
    }
    return make_graph(s, v, e);
}

GraphClusters add_vertex(TopologyStore& s, GraphClusters g, VertexHandle vertex) {
    std::vector<VertexHandle> v = vertices(s, g);
    v.push_back(vertex);
    return make_graph(s, v, edges(s, g));
}

// The edge's end vertices are not appended to the vertex list; add_vertex does that separately.
GraphClusters add_edge(TopologyStore& s, GraphClusters g, EdgeHandle edge) {
    std::vector<EdgeHandle> e = edges(s, g);
    e.push_back(edge);
    return make_graph(s, vertices(s, g), e);
}

GraphClusters remove_vertex(TopologyStore& s, GraphClusters g, VertexHandle vertex, double tolerance) {
    const Point3 q = Vertex::point(s, vertex);
    const GraphSnapshot snap = read_graph(s, g);
    // Kept at or beyond the tolerance, so a NaN distance or tolerance removes.
    std::vector<VertexHandle> v;
    // Every vertex within reach goes, not just the nearest. One at exactly the tolerance stays:
    // with 0.5, a distance of 0.5 is kept and 0.49 is removed.
    for (std::size_t i = 0; i < snap.vertices.size(); ++i)
        if (match_distance(snap.positions[i], q) >= tolerance) v.push_back(snap.vertices[i]);
    std::vector<EdgeHandle> e;
    // Edges are judged by their own end positions, not by whether a listed vertex was dropped, so
    // an edge goes even if the graph never listed its end.
    for (std::size_t k = 0; k < snap.edges.size(); ++k)
        if (match_distance(snap.end_position(2 * k), q) >= tolerance &&
            match_distance(snap.end_position(2 * k + 1), q) >= tolerance)
            e.push_back(snap.edges[k]);
    return make_graph(s, v, e);
}

GraphClusters remove_edge(TopologyStore& s, GraphClusters g, EdgeHandle edge, double tolerance) {
    const auto [a, b] = edge_positions(s, edge);
    const GraphSnapshot snap = read_graph(s, g);
    std::vector<EdgeHandle> e;
    // All matching edges are dropped, parallel and reversed ones included. The vertex list is
    // passed on whole, so the ends remain and may be left without edges.
    for (std::size_t k = 0; k < snap.edges.size(); ++k)
        if (!graph::edge_match(snap.end_position(2 * k), snap.end_position(2 * k + 1), a, b, tolerance))
            e.push_back(snap.edges[k]);
    return make_graph(s, snap.vertices, e);
}

bool contains_vertex(const TopologyStore& s, GraphClusters g, VertexHandle vertex, double tolerance) {
    const Point3 q = Vertex::point(s, vertex);
    // Only the vertices are read, as edges have no say in this test.
    const GraphSnapshot snap = read_vertices(s, g);
    for (const Point3& p : snap.positions)
        if (within(p, q, tolerance)) return true;
    return false;
}

bool contains_edge(const TopologyStore& s, GraphClusters g, EdgeHandle edge, double tolerance) {
    const auto [a, b] = edge_positions(s, edge);
    const GraphSnapshot snap = read_graph(s, g);
    for (std::size_t k = 0; k < snap.edges.size(); ++k)
        if (graph::edge_match(snap.end_position(2 * k), snap.end_position(2 * k + 1), a, b, tolerance)) return true;
    return false;
}

std::optional<VertexHandle> nearest_vertex(const TopologyStore& s, GraphClusters g, VertexHandle target) {
    const Point3 q = Vertex::point(s, target);
    const GraphSnapshot snap = read_vertices(s, g);
    // The strict comparison below keeps the earliest of equal distances. NaN and infinite
    // distances never compare less than this starting value, so such vertices are passed over.
    double best = std::numeric_limits<double>::max();
    std::optional<VertexHandle> found;
    for (std::size_t i = 0; i < snap.vertices.size(); ++i) {
        const double d = match_distance(snap.positions[i], q);
        if (d < best) best = d, found = snap.vertices[i];
    }
    return found;
}

}  // namespace vf::GraphUtil
