#include "graph/derived_graphs.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <string>

#include "graph/adjacency.h"
#include "graph/graph_store.h"
#include "graph/position_index.h"
#include "topology/cluster.h"
#include "utilities/flat_hash.h"
#include "utilities/interrupt.h"
#include "utilities/late_release.h"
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

[[noreturn]] void too_many_joins() {
    throw KernelError("A line graph has at most " + std::to_string(kMaxLineGraphEdges) + " edges");
}

}  // namespace

GraphClusters quotient(TopologyStore& s, GraphClusters g, const std::vector<std::uint64_t>& partition,
                       double tolerance) {
    const auto located = read_located(s, g, tolerance);
    const std::vector<Point3>& positions = located->snapshot.positions;
    const std::size_t n = positions.size();
    if (n == 0 || partition.size() != n) return new_graph(s, {}, {});
    const std::size_t parts = part_count(partition);
    std::vector<Point3> sum(parts, Point3{0.0, 0.0, 0.0});
    std::vector<std::uint64_t> count(parts, 0);
    for (std::size_t i = 0; i < n; ++i) {
        interrupt::poll_every(i);
        Point3& p = sum[partition[i]];
        p.x += positions[i].x;
        p.y += positions[i].y;
        p.z += positions[i].z;
        ++count[partition[i]];
    }
    std::vector<VertexHandle> part(parts);
    for (std::size_t c = 0; c < parts; ++c) {
        interrupt::poll_every(c);
        if (count[c] == 0) {
            part[c] = s.add_vertex(static_cast<double>(c), 0.0, 0.0);
            continue;
        }
        const double k = static_cast<double>(count[c]);
        part[c] = s.add_vertex(sum[c].x / k, sum[c].y / k, sum[c].z / k);
    }
    std::vector<std::pair<VertexHandle, VertexHandle>> joins;
    FlatHashSet<std::uint64_t, PairHash> joined;
    const graph::Adjacency& a = located->adjacency;
    for (std::uint32_t i = 0; i < n; ++i) {
        interrupt::poll_every(i);
        for (std::uint32_t j : a.row(i)) {
            const std::uint64_t p = partition[i], q = partition[j];
            if (p == q || !joined.insert(std::min(p, q) * parts + std::max(p, q))) continue;
            joins.emplace_back(part[p], part[q]);
        }
    }
    std::vector<EdgeHandle> edges = s.add_edges(joins);
    return new_graph(s, std::move(part), std::move(edges));
}

namespace {

// What a line graph is worked out from: for a large graph, hundreds of
// megabytes and a list per vertex record, which a stop leaves to the
// releasing thread to free.
struct LineGraphWork {
    GraphSnapshot snap;
    std::vector<Point3> ends;
    graph::PositionIndex index;
    std::vector<std::size_t> first_end;
    std::vector<std::uint32_t> slot;
    std::vector<std::vector<std::uint32_t>> met;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> joins;
    std::vector<std::pair<VertexHandle, VertexHandle>> pairs;
};

GraphClusters line_graph_of(TopologyStore& s, GraphClusters g, double tolerance) {
    const ReleasedAfterStop<LineGraphWork> work;
    GraphSnapshot& snap = work->snap;
    snap = read_graph(s, g);
    const std::size_t m = snap.edges.size();
    if (m == 0) return new_graph(s, {}, {});
    if (m > graph::kMaxVertices) throw KernelError("A line graph has at most 2147483647 vertices");
    std::vector<Point3>& ends = work->ends;  // start and end of edge i at 2i and 2i + 1
    ends.resize(2 * m);
    for (std::size_t k = 0; k < ends.size(); ++k) {
        interrupt::poll_every(k);
        ends[k] = snap.end_position(k);
    }
    work->index = graph::PositionIndex(ends, tolerance);
    const graph::PositionIndex& index = work->index;
    // Ends at one vertex record lie at one position and meet the same edges,
    // so each record's edges are found once: ascending, repeats dropped.
    // Every edge met at a record's position joins every edge ending there,
    // so these lists hold at most 4 joins + 2 m entries in all, and a longer
    // total is refused as early as a count of joins would be.
    const std::uint64_t most_met = 4 * kMaxLineGraphEdges + 2 * std::uint64_t{m};
    std::vector<std::size_t>& first_end = work->first_end;  // per record used, the first end at it
    std::vector<std::uint32_t>& slot = work->slot;
    slot.assign(snap.positions.size() + snap.outside.size(), graph::kNone);
    for (std::size_t k = 0; k < ends.size(); ++k) {
        interrupt::poll_every(k);
        std::uint32_t& at = slot[snap.end_refs[k]];
        if (at == graph::kNone) at = static_cast<std::uint32_t>(first_end.size()), first_end.push_back(k);
    }
    std::vector<std::vector<std::uint32_t>>& met = work->met;
    met.resize(first_end.size());
    std::atomic<std::uint64_t> listed{0};
    parallel::for_each_in_pieces(first_end.size(), 64, [&](std::size_t k) {
        std::vector<std::uint32_t>& edges = met[k];
        index.for_each_match(ends[first_end[k]], [&](std::uint32_t point) { edges.push_back(point / 2); });
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        if (listed.fetch_add(edges.size(), std::memory_order_relaxed) + edges.size() > most_met) too_many_joins();
    });
    // The later edges that edge i meets, ascending, from the lists of its two
    // ends. Pieces of edges are merged side by side and joined in edge order;
    // the count is watched as it grows.
    std::atomic<std::uint64_t> found{0};
    using Pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    Pairs& joins = work->joins;
    joins = parallel::reduce_in_pieces(
        m, 256,
        [&](std::size_t begin, std::size_t end) {
            Pairs out;
            std::vector<std::uint32_t> later;
            for (std::size_t i = begin; i < end; ++i) {
                interrupt::poll_every<6>(i);
                const std::vector<std::uint32_t>& a = met[slot[snap.end_refs[2 * i]]];
                const std::vector<std::uint32_t>& b = met[slot[snap.end_refs[2 * i + 1]]];
                auto after = [&](const std::vector<std::uint32_t>& v) {
                    return std::upper_bound(v.begin(), v.end(), static_cast<std::uint32_t>(i));
                };
                later.clear();
                std::set_union(after(a), a.end(), after(b), b.end(), std::back_inserter(later));
                if (found.fetch_add(later.size(), std::memory_order_relaxed) + later.size() > kMaxLineGraphEdges)
                    too_many_joins();
                for (std::uint32_t j : later) out.emplace_back(static_cast<std::uint32_t>(i), j);
            }
            return out;
        },
        [](Pairs left, Pairs right) {
            left.insert(left.end(), right.begin(), right.end());
            return left;
        });
    std::vector<VertexHandle> mid(m);
    for (std::size_t i = 0; i < m; ++i) {
        interrupt::poll_every(i);
        const Point3& p = ends[2 * i];
        const Point3& q = ends[2 * i + 1];
        mid[i] = s.add_vertex((p.x + q.x) * 0.5, (p.y + q.y) * 0.5, (p.z + q.z) * 0.5);
    }
    std::vector<std::pair<VertexHandle, VertexHandle>>& pairs = work->pairs;
    pairs.reserve(joins.size());
    for (std::size_t k = 0; k < joins.size(); ++k) {
        interrupt::poll_every(k);
        pairs.emplace_back(mid[joins[k].first], mid[joins[k].second]);
    }
    std::vector<EdgeHandle> edges = s.add_edges(pairs);
    return new_graph(s, std::move(mid), std::move(edges));
}

}  // namespace

GraphClusters line_graph(TopologyStore& s, GraphClusters g, double tolerance) {
    return out_of_memory_for([&] { return "the line graph of " + std::to_string(Cluster::size(s, g.edges)) + " edges"; },
                             [&] { return line_graph_of(s, g, tolerance); });
}

}  // namespace vf::GraphUtil
