/*
 * Answers degree and adjacency questions by reading the graph afresh on every call and keeping
 * nothing between calls. Most functions take the adjacency from read_located and walk its rows,
 * whose entries are positions in the vertex list and are turned back into handles through the
 * snapshot of the same reading. Two go another way: adjacent_vertices tests the edge ends itself
 * against a position index, and density uses member counts alone, so it also counts edges that the
 * adjacency leaves out.
 */
#include "graph/graph_degree.h"

#include <algorithm>
#include <functional>
#include <string>

#include "graph/graph_edit.h"
#include "graph/graph_store.h"
#include "topology/vertex.h"

namespace vf::GraphUtil {

using graph::kNone;

std::vector<std::vector<std::uint64_t>> adjacency_list(const TopologyStore& s, GraphClusters g, double tolerance) {
    const graph::Adjacency a = read_located(s, g, tolerance).adjacency;
    std::vector<std::vector<std::uint64_t>> out(a.vertex_count());
    // The neighbour positions are widened to 64 bits as they are copied; a vertex without edges
    // keeps an empty row.
    for (std::uint32_t v = 0; v < out.size(); ++v) out[v].assign(a.row(v).begin(), a.row(v).end());
    return out;
}

std::vector<std::vector<std::int32_t>> adjacency_matrix(const TopologyStore& s, GraphClusters g, double tolerance) {
    const LocatedGraph located = read_located(s, g, tolerance);
    const graph::Adjacency& a = located.adjacency;
    const std::size_t n = a.vertex_count();
    // The limit is tested before the n by n allocation: 8192 vertices already mean 67,108,864
    // entries of four bytes, 256 MiB.
    if (n > kMaxMatrixVertices)
        throw KernelError("An adjacency matrix has at most " + std::to_string(kMaxMatrixVertices) +
                          " vertices, this graph has " + std::to_string(n));
    std::vector<std::vector<std::int32_t>> out(n, std::vector<std::int32_t>(n, 0));
    // Parallel edges collapse here, since the entry is set and not counted: two edges between 0
    // and 1 give 1, where adjacency_list names the neighbour twice.
    for (std::uint32_t i = 0; i < n; ++i)
        for (std::uint32_t j : a.row(i)) out[i][j] = 1;
    return out;
}

std::uint64_t vertex_degree(const TopologyStore& s, GraphClusters g, VertexHandle vertex, double tolerance) {
    const LocatedGraph located = read_located(s, g, tolerance);
    // The lookup goes by position, so the vertex asked about need not be a member of the graph.
    const std::uint32_t i = located.locate(Vertex::point(s, vertex));
    return i == kNone ? 0 : located.adjacency.degree(i);
}

namespace {

std::vector<std::uint64_t> degrees(const TopologyStore& s, GraphClusters g, double tolerance) {
    const graph::Adjacency a = read_located(s, g, tolerance).adjacency;
    std::vector<std::uint64_t> out(a.vertex_count());
    for (std::uint32_t v = 0; v < out.size(); ++v) out[v] = a.degree(v);
    return out;
}

}  // namespace

std::vector<std::uint64_t> degree_sequence(const TopologyStore& s, GraphClusters g, double tolerance) {
    std::vector<std::uint64_t> d = degrees(s, g, tolerance);
    std::sort(d.begin(), d.end(), std::greater<>());
    return d;
}

std::uint64_t maximum_delta(const TopologyStore& s, GraphClusters g, double tolerance) {
    const std::vector<std::uint64_t> d = degrees(s, g, tolerance);
    // On an empty list max_element returns the end iterator, which must not be dereferenced, hence
    // the test first.
    return d.empty() ? 0 : *std::max_element(d.begin(), d.end());
}

std::uint64_t minimum_delta(const TopologyStore& s, GraphClusters g, double tolerance) {
    const std::vector<std::uint64_t> d = degrees(s, g, tolerance);
    return d.empty() ? 0 : *std::min_element(d.begin(), d.end());
}

// An edge with both ends located at one vertex adds nothing to its degree, so a vertex with only
// such edges is listed too.
std::vector<VertexHandle> isolated_vertices(const TopologyStore& s, GraphClusters g, double tolerance) {
    const LocatedGraph located = read_located(s, g, tolerance);
    std::vector<VertexHandle> out;
    for (std::uint32_t v = 0; v < located.adjacency.vertex_count(); ++v)
        if (located.adjacency.degree(v) == 0) out.push_back(located.snapshot.vertices[v]);
    return out;
}

std::vector<VertexHandle> adjacent_vertices(const TopologyStore& s, GraphClusters g, VertexHandle vertex,
                                            double tolerance) {
    const Point3 p = Vertex::point(s, vertex);
    const GraphSnapshot snap = read_graph(s, g);
    const graph::PositionIndex index(snap.positions, tolerance);
    std::vector<VertexHandle> out;
    // Edge k has its ends at 2k and 2k + 1. For an edge from A to B, asking about B finds the
    // start away and the end near, so A is looked up. An edge with both ends near the vertex
    // yields whatever is located for its end, which can be the vertex itself.
    for (std::size_t k = 0; k < snap.edges.size(); ++k) {
        const Point3& start = snap.end_position(2 * k);
        const Point3& end = snap.end_position(2 * k + 1);
        // The end is not compared once the start lies near.
        const Point3* far = graph::within(start, p, tolerance) ? &end : graph::within(end, p, tolerance) ? &start : nullptr;
        if (!far) continue;
        const std::uint32_t i = index.first_match(*far);
        if (i != kNone) out.push_back(snap.vertices[i]);
    }
    return out;
}

double density(const TopologyStore& s, GraphClusters g) {
    const std::uint64_t n = order(s, g);
    const std::uint64_t m = size(s, g);
    if (n < 2) return 0.0;
    // The pair count is an integer: 4 vertices give 4 * 3 / 2 = 6, so 3 edges have density 0.5.
    // Repeated edges count again and can lift the result above 1. The test for n < 2 must come
    // first, as it keeps the divisor from being zero.
    return static_cast<double>(m) / static_cast<double>(n * (n - 1) / 2);
}

bool is_complete(const TopologyStore& s, GraphClusters g) {
    const graph::Adjacency a = read_located(s, g, kDefaultTolerance).adjacency;
    const std::size_t n = a.vertex_count();
    // Distinct neighbours per row, each counted once however many edges join it.
    std::vector<std::uint32_t> stamp(n, kNone);
    // Writing the row number v into the stamp marks a neighbour as seen for this row only, so the
    // array needs no clearing between rows. Starting at kNone keeps row 0 from looking already
    // seen. With one vertex 0 distinct neighbours equal n - 1, and with none the loop is skipped,
    // so both count as complete.
    for (std::uint32_t v = 0; v < n; ++v) {
        std::size_t distinct = 0;
        for (std::uint32_t w : a.row(v))
            if (stamp[w] != v) stamp[w] = v, ++distinct;
        if (distinct != n - 1) return false;
    }
    return true;
}

}  // namespace vf::GraphUtil
