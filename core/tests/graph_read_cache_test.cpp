// Located graphs kept between calls: a kept read is only ever handed out for
// the store, clusters, tolerance and edge ends it was read from.
#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "builders.h"
#include "graph/graph_connectivity.h"
#include "graph/graph_degree.h"
#include "graph/graph_edit.h"
#include "graph/read_cache.h"
#include "topology/cell.h"
#include "topology/cell_complex.h"

using namespace vf;
using namespace vf::testing;

namespace {

void expect_same(const GraphUtil::LocatedGraph& a, const GraphUtil::LocatedGraph& b) {
    EXPECT_EQ(a.snapshot.vertices, b.snapshot.vertices);
    EXPECT_EQ(a.snapshot.positions, b.snapshot.positions);
    EXPECT_EQ(a.snapshot.edges, b.snapshot.edges);
    EXPECT_EQ(a.snapshot.end_refs, b.snapshot.end_refs);
    EXPECT_EQ(a.snapshot.outside, b.snapshot.outside);
    EXPECT_EQ(a.sources, b.sources);
    EXPECT_EQ(a.ends, b.ends);
    EXPECT_EQ(a.adjacency.offsets, b.adjacency.offsets);
    EXPECT_EQ(a.adjacency.targets, b.adjacency.targets);
    EXPECT_EQ(a.adjacency.edges, b.adjacency.edges);
}

struct ReadCacheTest : ::testing::Test {
    TopologyStore s;

    void SetUp() override { GraphUtil::clear_read_cache(); }
    void TearDown() override { GraphUtil::clear_read_cache(); }

    // A path through `points` in list order.
    GraphClusters path(const std::vector<Point3>& points) {
        std::vector<VertexHandle> v = vertices_at(s, points);
        std::vector<EdgeHandle> e;
        for (std::size_t i = 0; i + 1 < v.size(); ++i) e.push_back(s.add_edge(v[i], v[i + 1]));
        return GraphUtil::by_vertices_edges(s, v, e);
    }
    // The kept read, checked against a fresh one.
    std::shared_ptr<const GraphUtil::LocatedGraph> read(GraphClusters g, double tolerance) {
        std::shared_ptr<const GraphUtil::LocatedGraph> kept = GraphUtil::read_located(s, g, tolerance);
        expect_same(*kept, GraphUtil::read_located_now(s, g, tolerance));
        return kept;
    }
};

TEST_F(ReadCacheTest, ASecondCallTakesTheKeptReadAndAnEditedGraphIsReadAfresh) {
    GraphClusters g = path({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    auto first = read(g, 0.001);
    EXPECT_EQ(read(g, 0.001), first);
    EXPECT_EQ(GraphUtil::read_cache_entries(), 1u);
    // An edit makes new clusters; the old graph keeps its answer.
    std::vector<VertexHandle> v = GraphUtil::vertices(s, g);
    GraphClusters closed = GraphUtil::add_edge(s, g, s.add_edge(v[2], v[0]));
    EXPECT_EQ(GraphUtil::cut_vertices(s, g, 0.001), (std::vector<VertexHandle>{v[1]}));
    EXPECT_TRUE(GraphUtil::cut_vertices(s, closed, 0.001).empty());
    EXPECT_EQ(GraphUtil::cut_vertices(s, g, 0.001), (std::vector<VertexHandle>{v[1]}));
    EXPECT_NE(read(closed, 0.001), first);
}

TEST_F(ReadCacheTest, EachToleranceIsItsOwnRead) {
    GraphClusters g = path({{0, 0, 0}, {0.01, 0, 0}, {1, 0, 0}});
    for (double tolerance : {0.001, 0.1, 0.0, -0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), 0.001}) {
        SCOPED_TRACE(tolerance);
        read(g, tolerance);
    }
    // The close pair is one vertex under 0.1: the edge between them joins nothing.
    EXPECT_EQ(GraphUtil::adjacency_list(s, g, 0.001), (std::vector<std::vector<std::uint64_t>>{{1}, {0, 2}, {1}}));
    EXPECT_EQ(GraphUtil::adjacency_list(s, g, 0.1), (std::vector<std::vector<std::uint64_t>>{{2}, {}, {0}}));
    EXPECT_EQ(GraphUtil::adjacency_list(s, g, 0.001), (std::vector<std::vector<std::uint64_t>>{{1}, {0, 2}, {1}}));
}

TEST_F(ReadCacheTest, AfterAClearTheOldGraphIsStaleAndARebuiltOneAtTheSameIndicesIsReadAfresh) {
    GraphClusters g = path({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    auto before = read(g, 0.001);
    s.clear();  // not the cache: the store's generation alone keeps its entry out of reach
    EXPECT_THROW(GraphUtil::read_located(s, g, 0.001), StaleHandleError);
    GraphClusters again = path({{5, 0, 0}, {6, 0, 0}, {7, 0, 0}, {8, 0, 0}});
    EXPECT_EQ(again.vertices.index, g.vertices.index);
    EXPECT_EQ(again.edges.index, g.edges.index);
    auto after = read(again, 0.001);
    EXPECT_EQ(after->snapshot.vertices.size(), 4u);
    EXPECT_EQ(after->snapshot.positions[0], (Point3{5, 0, 0}));
    EXPECT_THROW(GraphUtil::cut_vertices(s, g, 0.001), StaleHandleError);
}

TEST_F(ReadCacheTest, RewiredEdgeEndsAreReadAfresh) {
    // The second box's x-min corners lie 2e-7 from the first's x-max corners:
    // assembly moves its edges' ends onto the first box's vertices.
    CellHandle a = box(s, {0, 0, 0}), b = box(s, {1 + 2e-7, 0, 0});
    GraphClusters g = GraphUtil::by_vertices_edges(s, Cell::vertices(s, b), Cell::edges(s, b));
    auto before = read(g, 1e-9);
    EXPECT_EQ(before->adjacency.targets.size(), 24u);
    CellComplex::by_cells(s, {a, b});
    auto after = read(g, 1e-9);
    EXPECT_NE(after, before);
    // The four x-min edges and the four along x now end 2e-7 from any graph vertex.
    EXPECT_EQ(after->adjacency.targets.size(), 8u);
}

TEST_F(ReadCacheTest, EntriesAndBytesAreBounded) {
    std::vector<GraphClusters> graphs;
    for (int i = 0; i < 3 * static_cast<int>(GraphUtil::kReadCacheEntries); ++i) {
        graphs.push_back(path({{0, 0, double(i)}, {1, 0, double(i)}}));
        read(graphs.back(), 0.001);
        EXPECT_LE(GraphUtil::read_cache_entries(), GraphUtil::kReadCacheEntries);
        EXPECT_LE(GraphUtil::read_cache_bytes(), GraphUtil::kReadCacheBytes);
    }
    // The most recent is kept, the first long dropped (and read again, the same).
    const auto last = GraphUtil::read_located(s, graphs.back(), 0.001);
    EXPECT_EQ(GraphUtil::read_located(s, graphs.back(), 0.001), last);
    read(graphs.front(), 0.001);
    GraphUtil::clear_read_cache();
    EXPECT_EQ(GraphUtil::read_cache_entries(), 0u);
    EXPECT_EQ(GraphUtil::read_cache_bytes(), 0u);
}

TEST_F(ReadCacheTest, ThreadsReadTheSameAndOtherGraphsTogether) {
    std::vector<GraphClusters> graphs;
    for (int i = 0; i < 12; ++i) {
        std::vector<Point3> points;
        for (int k = 0; k <= 40 + i; ++k) points.push_back({double(k), double(i), 0});
        graphs.push_back(path(points));
    }
    std::vector<std::vector<VertexHandle>> want;
    for (GraphClusters g : graphs) want.push_back(GraphUtil::cut_vertices(s, g, 0.001));
    std::vector<std::thread> threads;
    std::vector<int> wrong(6, 0);
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                // Two threads at a time on each graph, more graphs than entries.
                const std::size_t i = static_cast<std::size_t>((round + t / 2) % graphs.size());
                if (GraphUtil::cut_vertices(s, graphs[i], 0.001) != want[i]) ++wrong[t];
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong, std::vector<int>(6, 0));
}

}  // namespace
