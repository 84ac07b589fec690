/*
 * Rebuilds a graph at computed positions without touching its original records. The clusters are
 * read into a vertex list and an adjacency over positions in that list, the shape name picks a
 * layout, and the layout returns one point per list position. Vertex i, point i and row i
 * therefore describe the same vertex, which lets the new edges be made straight from the adjacency
 * rows. Spring requests are checked for cost before any layout work starts.
 */
#include "graph/graph_reshape.h"

#include <cmath>
#include <vector>

#include "graph/graph_layout.h"
#include "graph/graph_store.h"
#include "topology/vertex.h"
#include "utilities/ascii_case.h"

namespace vf::GraphUtil {

namespace {

enum class Layout { Spring2d, Spring3d, Circular, Grid, Tree };

// Only ASCII letters need folding: the names of the table are ASCII, and no
// other character lower-cases to one of their letters, so full Unicode
// lower-casing would select the same layouts.
Layout layout_named(const std::string& shape) {
    const std::string name = ascii_lower(shape);
    if (name == "spring 3d" || name == "spring3d") return Layout::Spring3d;
    if (name == "circular" || name == "circle") return Layout::Circular;
    if (name == "grid") return Layout::Grid;
    if (name == "tree" || name == "tree 2d" || name == "tree2d") return Layout::Tree;
    return Layout::Spring2d;
}

// Needs n of at least 1, since n - 1 is unsigned and would wrap at zero. The product is taken in
// double so that it cannot overflow: with 50 iterations, 20000 vertices give 9.9995e9 visits and
// pass, while 20001 give 1.00005e10 and are refused.
void check_spring(std::size_t n, double k, std::uint64_t iterations) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(k >= kMinSpringK && k <= kMaxSpringK))
        throw KernelError("k must be a finite number from 1e-100 to 1e100");
    if (iterations > kMaxSpringIterations) throw KernelError("iterations must be at most 100000");
    const double pairs = static_cast<double>(n) * static_cast<double>(n - 1) / 2.0;
    if (static_cast<double>(iterations) * pairs > kMaxSpringPairVisits)
        throw KernelError("A spring layout of " + std::to_string(n) + " vertices over " + std::to_string(iterations) +
                          " iterations is refused: more than 1e10 pair visits");
}

}  // namespace

GraphClusters reshape(TopologyStore& s, GraphClusters g, const std::string& shape, std::optional<double> k,
                      std::optional<std::uint64_t> iterations, std::optional<VertexHandle> root, double tolerance) {
    // Edge ends resolve to the first matching vertex, so when two graph vertices coincide the
    // edges gather on the earlier one; the later still gets its own new vertex.
    const LocatedGraph located = read_located(s, g, tolerance);
    const std::size_t n = located.snapshot.vertices.size();
    if (n == 0) return make_graph(s, {}, {});
    const graph::Adjacency& adjacency = located.adjacency;
    std::vector<Point3> positions;
    const Layout layout = layout_named(shape);
    switch (layout) {
        case Layout::Circular: positions = graph::circular_layout(n); break;
        case Layout::Grid: positions = graph::grid_layout(n); break;
        case Layout::Tree: {
            const std::uint32_t at = root ? located.locate(Vertex::point(s, *root)) : graph::kNone;
            positions = graph::tree_layout(adjacency, at == graph::kNone ? 0 : at);
            break;
        }
        case Layout::Spring2d:
        case Layout::Spring3d: {
            const double spring_k = k.value_or(0.1);
            const std::uint64_t count = iterations.value_or(50);
            // Only spring shapes reach this check; the others ignore k and iterations, even out of
            // range.
            check_spring(n, spring_k, count);
            positions = layout == Layout::Spring3d ? graph::spring_layout_3d(adjacency, count, spring_k)
                                                   : graph::spring_layout_2d(adjacency, count, spring_k);
            break;
        }
    }
    std::vector<VertexHandle> vertices;
    vertices.reserve(n);
    for (const Point3& p : positions) vertices.push_back(s.add_vertex(p.x, p.y, p.z));
    std::vector<EdgeHandle> edges;
    // Taking only j > i makes one edge per pair and drops a vertex's adjacency to itself.
    for (std::uint32_t i = 0; i < n; ++i)
        for (std::uint32_t j : adjacency.row(i))
            if (j > i) edges.push_back(s.add_edge(vertices[i], vertices[j]));
    return make_graph(s, vertices, edges);
}

}  // namespace vf::GraphUtil
