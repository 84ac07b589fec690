#include "graph/derived_graphs.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "graph/adjacency.h"
#include "graph/graph_store.h"
#include "graph/position_index.h"
#include "topology/cluster.h"
#include "utilities/flat_hash.h"
#include "utilities/parallel.h"

namespace vf::GraphUtil {

namespace {

GraphClusters new_graph(TopologyStore& s, std::vector<VertexHandle> vertices, std::vector<EdgeHandle> edges) {
    GraphClusters g;
    g.vertices = Cluster::by_vertices(s, std::move(vertices));
    g.edges = Cluster::by_edges(s, std::move(edges));
    return g;
}

// The number of parts of a labelling, refused when too many.
std::size_t part_count(const std::vector<std::uint64_t>& partition) {
    const std::uint64_t largest = *std::max_element(partition.begin(), partition.end());
    const std::uint64_t limit = std::min<std::uint64_t>(
        graph::kMaxVertices, std::max<std::uint64_t>(kMaxQuotientParts, partition.size()));
    if (largest >= limit)
        throw KernelError("A quotient has at most " + std::to_string(limit) + " parts; the largest label is " +
                          std::to_string(largest));
    return static_cast<std::size_t>(largest) + 1;
}

}  // namespace

GraphClusters quotient(TopologyStore& s, GraphClusters g, const std::vector<std::uint64_t>& partition,
                       double tolerance) {
    const LocatedGraph located = read_located(s, g, tolerance);
    const std::vector<Point3>& positions = located.snapshot.positions;
    const std::size_t n = positions.size();
    if (n == 0 || partition.size() != n) return new_graph(s, {}, {});
    const std::size_t parts = part_count(partition);
    std::vector<Point3> sum(parts, Point3{0.0, 0.0, 0.0});
    std::vector<std::uint64_t> count(parts, 0);
    for (std::size_t i = 0; i < n; ++i) {
        Point3& p = sum[partition[i]];
        p.x += positions[i].x;
        p.y += positions[i].y;
        p.z += positions[i].z;
        ++count[partition[i]];
    }
    std::vector<VertexHandle> part(parts);
    for (std::size_t c = 0; c < parts; ++c) {
        if (count[c] == 0) {
            part[c] = s.add_vertex(static_cast<double>(c), 0.0, 0.0);
            continue;
        }
        const double k = static_cast<double>(count[c]);
        part[c] = s.add_vertex(sum[c].x / k, sum[c].y / k, sum[c].z / k);
    }
    std::vector<std::pair<VertexHandle, VertexHandle>> joins;
    FlatHashSet<std::uint64_t, PairHash> joined;
    const graph::Adjacency& a = located.adjacency;
    for (std::uint32_t i = 0; i < n; ++i)
        for (std::uint32_t j : a.row(i)) {
            const std::uint64_t p = partition[i], q = partition[j];
            if (p == q || !joined.insert(std::min(p, q) * parts + std::max(p, q))) continue;
            joins.emplace_back(part[p], part[q]);
        }
    std::vector<EdgeHandle> edges = s.add_edges(joins);
    return new_graph(s, std::move(part), std::move(edges));
}

GraphClusters line_graph(TopologyStore& s, GraphClusters g, double tolerance) {
    const GraphSnapshot snap = read_graph(s, g);
    const std::size_t m = snap.edges.size();
    if (m == 0) return new_graph(s, {}, {});
    if (m > graph::kMaxVertices) throw KernelError("A line graph has at most 2147483647 vertices");
    std::vector<Point3> ends(2 * m);  // start and end of edge i at 2i and 2i + 1
    for (std::size_t k = 0; k < ends.size(); ++k) ends[k] = snap.end_position(k);
    const graph::PositionIndex index(ends, tolerance);
    // The later edges that edge i meets, ascending. Pieces of edges are
    // searched side by side and joined in edge order; the count is watched
    // as it grows, so that a graph with too many joins is refused early.
    std::atomic<std::uint64_t> found{0};
    using Pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    Pairs joins = parallel::reduce_in_pieces(
        m, 256,
        [&](std::size_t begin, std::size_t end) {
            Pairs out;
            std::vector<std::uint32_t> met;
            for (std::size_t i = begin; i < end; ++i) {
                met.clear();
                auto later = [&](std::uint32_t point) {
                    if (point / 2 > i) met.push_back(point / 2);
                };
                index.for_each_match(ends[2 * i], later);
                index.for_each_match(ends[2 * i + 1], later);
                std::sort(met.begin(), met.end());
                met.erase(std::unique(met.begin(), met.end()), met.end());
                if (found.fetch_add(met.size(), std::memory_order_relaxed) + met.size() > kMaxLineGraphEdges)
                    throw KernelError("A line graph has at most " + std::to_string(kMaxLineGraphEdges) + " edges");
                for (std::uint32_t j : met) out.emplace_back(static_cast<std::uint32_t>(i), j);
            }
            return out;
        },
        [](Pairs left, Pairs right) {
            left.insert(left.end(), right.begin(), right.end());
            return left;
        });
    std::vector<VertexHandle> mid(m);
    for (std::size_t i = 0; i < m; ++i) {
        const Point3& p = ends[2 * i];
        const Point3& q = ends[2 * i + 1];
        mid[i] = s.add_vertex((p.x + q.x) * 0.5, (p.y + q.y) * 0.5, (p.z + q.z) * 0.5);
    }
    std::vector<std::pair<VertexHandle, VertexHandle>> pairs;
    pairs.reserve(joins.size());
    for (auto [i, j] : joins) pairs.emplace_back(mid[i], mid[j]);
    std::vector<EdgeHandle> edges = s.add_edges(pairs);
    return new_graph(s, std::move(mid), std::move(edges));
}

}  // namespace vf::GraphUtil
