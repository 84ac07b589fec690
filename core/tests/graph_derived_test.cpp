// Graphs derived from graphs in the store (quotient and line graphs), the
// store-level analytics (sources located by position, counts refused), and
// the store's writer of many edges.
#include <gtest/gtest.h>

#include <cmath>

#include "builders.h"
#include "graph/derived_graphs.h"
#include "graph/graph_centrality.h"
#include "graph/graph_communities.h"
#include "graph/graph_edit.h"
#include "graph/graph_store.h"
#include "graph/iteration_limit.h"
#include "topology/edge.h"
#include "topology/vertex.h"

using namespace vf;
using namespace vf::testing;

namespace {

struct DerivedGraphTest : ::testing::Test {
    TopologyStore s;

    GraphClusters graph(const std::vector<Point3>& points, const std::vector<std::pair<int, int>>& pairs) {
        v = vertices_at(s, points);
        std::vector<EdgeHandle> e;
        for (auto [a, b] : pairs) e.push_back(s.add_edge(v[a], v[b]));
        return GraphUtil::by_vertices_edges(s, v, e);
    }
    GraphClusters path4() { return graph({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{0, 1}, {1, 2}, {2, 3}}); }

    std::vector<Point3> positions(GraphClusters g) { return Vertex::points(s, GraphUtil::vertices(s, g)); }
    std::vector<std::pair<Point3, Point3>> edge_ends(GraphClusters g) {
        std::vector<std::pair<Point3, Point3>> out;
        for (EdgeHandle e : GraphUtil::edges(s, g)) {
            out.push_back(Edge::end_points(s, e));
        }
        return out;
    }

    std::vector<VertexHandle> v;
};

TEST_F(DerivedGraphTest, QuotientPartsAndJoins) {
    const GraphClusters g = path4();
    GraphClusters q = GraphUtil::quotient(s, g, {0, 0, 1, 1}, 0.001);
    EXPECT_EQ(positions(q), (std::vector<Point3>{{0.5, 0, 0}, {2.5, 0, 0}}));
    ASSERT_EQ(edge_ends(q).size(), 1u);
    // Labels without vertices get a vertex of their own on the x axis.
    q = GraphUtil::quotient(s, g, {0, 0, 3, 3}, 0.001);
    EXPECT_EQ(positions(q), (std::vector<Point3>{{0.5, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2.5, 0, 0}}));
    EXPECT_EQ(edge_ends(q), (std::vector<std::pair<Point3, Point3>>{{{0.5, 0, 0}, {2.5, 0, 0}}}));
    q = GraphUtil::quotient(s, g, {2, 2, 2, 2}, 0.001);
    EXPECT_EQ(positions(q), (std::vector<Point3>{{0, 0, 0}, {1, 0, 0}, {1.5, 0, 0}}));
    EXPECT_TRUE(edge_ends(q).empty());
    // The direction is that of the first adjacency met.
    const GraphClusters single = graph({{0, 0, 0}, {1, 0, 0}}, {{0, 1}});
    q = GraphUtil::quotient(s, single, {1, 0}, 0.001);
    EXPECT_EQ(edge_ends(q), (std::vector<std::pair<Point3, Point3>>{{{0, 0, 0}, {1, 0, 0}}}));
    // Wrong length: the empty graph.
    for (const std::vector<std::uint64_t>& p : {std::vector<std::uint64_t>{0, 0, 1}, {0, 0, 1, 1, 1}}) {
        q = GraphUtil::quotient(s, g, p, 0.001);
        EXPECT_TRUE(positions(q).empty());
        EXPECT_TRUE(edge_ends(q).empty());
    }
}

TEST_F(DerivedGraphTest, QuotientRefusesTooManyPartsBeforeMakingAnything) {
    const GraphClusters g = path4();
    const auto before = s.stats();
    for (std::uint64_t label : {UINT64_MAX, std::uint64_t{1} << 40, GraphUtil::kMaxQuotientParts})
        EXPECT_THROW(GraphUtil::quotient(s, g, {0, 0, 1, label}, 0.001), KernelError) << label;
    EXPECT_EQ(s.stats(), before);
}

TEST_F(DerivedGraphTest, LineGraphJoinsEdgesMeetingAtAnEnd) {
    GraphClusters line = GraphUtil::line_graph(s, path4(), 0.001);
    EXPECT_EQ(positions(line), (std::vector<Point3>{{0.5, 0, 0}, {1.5, 0, 0}, {2.5, 0, 0}}));
    EXPECT_EQ(edge_ends(line), (std::vector<std::pair<Point3, Point3>>{{{0.5, 0, 0}, {1.5, 0, 0}},
                                                                      {{1.5, 0, 0}, {2.5, 0, 0}}}));
    const GraphClusters triangle = graph({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 1}, {1, 2}, {2, 0}});
    line = GraphUtil::line_graph(s, triangle, 0.001);
    EXPECT_EQ(edge_ends(line).size(), 3u);
    EXPECT_TRUE(edge_ends(GraphUtil::line_graph(s, triangle, 0.0)).empty());
    // Ends near each other meet, whatever records they are; edges from i to j > i.
    const GraphClusters apart = graph({{0, 0, 0}, {1, 0, 0}, {1.0005, 0, 0}, {2, 0, 0}, {9, 9, 9}, {0, 0, 0}},
                                      {{2, 3}, {0, 1}, {4, 5}});
    line = GraphUtil::line_graph(s, apart, 0.001);
    EXPECT_EQ(edge_ends(line), (std::vector<std::pair<Point3, Point3>>{{{(1.0005 + 2.0) * 0.5, 0, 0}, {0.5, 0, 0}},
                                                                      {{0.5, 0, 0}, {4.5, 4.5, 4.5}}}));
    // Two edges between the same two positions: two vertices, joined.
    const GraphClusters twice = graph({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 0}}, {{0, 1}, {2, 3}});
    line = GraphUtil::line_graph(s, twice, 0.001);
    EXPECT_EQ(positions(line), (std::vector<Point3>{{0.5, 0, 0}, {0.5, 0, 0}}));
    EXPECT_EQ(edge_ends(line).size(), 1u);
    EXPECT_TRUE(positions(GraphUtil::line_graph(s, graph({{0, 0, 0}}, {}), 0.001)).empty());
}

TEST_F(DerivedGraphTest, LineGraphRefusesTooManyJoinsBeforeMakingAnything) {
    // Every pair of edges meets at the centre: n (n - 1) / 2 joins.
    std::vector<Point3> points{{0, 0, 0}};
    std::vector<std::pair<int, int>> pairs;
    const int n = 4500;
    for (int i = 1; i <= n; ++i) points.push_back({std::cos(i * 0.001), std::sin(i * 0.001), 0}), pairs.emplace_back(0, i);
    ASSERT_GT(std::uint64_t{n} * (n - 1) / 2, GraphUtil::kMaxLineGraphEdges);
    const GraphClusters star = graph(points, pairs);
    const auto before = s.stats();
    EXPECT_THROW(GraphUtil::line_graph(s, star, 0.001), KernelError);
    EXPECT_EQ(s.stats(), before);
    // Separate edges that an infinite tolerance joins all: refused while the
    // edges met at each end are still being listed.
    std::vector<EdgeHandle> apart;
    for (int i = 0; i < 7000; ++i) apart.push_back(s.add_edge(s.add_vertex(i, 0, 0), s.add_vertex(i, 1, 0)));
    const GraphClusters all = GraphUtil::by_vertices_edges(s, {}, apart);
    const auto made = s.stats();
    EXPECT_THROW(GraphUtil::line_graph(s, all, INFINITY), KernelError);
    EXPECT_EQ(s.stats(), made);
}

TEST_F(DerivedGraphTest, AnalyticsLocateByPositionAndRefuseLongLoops) {
    // The third vertex lies on the first: it scores as the first for
    // closeness, and is isolated for the rest.
    const GraphClusters g = graph({{0, 0, 0}, {1, 0, 0}, {0, 0, 0.0001}}, {{0, 1}});
    const std::vector<double> c = GraphUtil::closeness_centrality(s, g, 0.001);
    EXPECT_EQ(c, (std::vector<double>{0.5, 0.5, 0.5}));
    EXPECT_EQ(GraphUtil::degree_centrality(s, g, 0.001), (std::vector<double>{0.5, 0.5, 0.0}));
    EXPECT_EQ(GraphUtil::louvain(s, g, 0.001, 1.0, 100), (std::vector<std::uint32_t>{0, 0, 1}));
    // Tolerance 0 locates nothing.
    EXPECT_EQ(GraphUtil::closeness_centrality(s, g, 0.0), (std::vector<double>(3, 0.0)));
    EXPECT_EQ(GraphUtil::partition(s, g, "Girvan-Newman", std::nullopt, 0.0), (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_NO_THROW(GraphUtil::pagerank(s, g, 0.001, 0.85, graph::kMaxIterations, -1.0));
    EXPECT_THROW(GraphUtil::pagerank(s, g, 0.001, 0.85, graph::kMaxIterations + 1, 1e-4), KernelError);
    EXPECT_THROW(GraphUtil::louvain(s, g, 0.001, 1.0, UINT64_MAX), KernelError);
}

TEST_F(DerivedGraphTest, AddEdgesSharesLikeAddEdge) {
    v = vertices_at(s, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    const EdgeHandle old = s.add_edge(v[1], v[0]);
    const std::vector<EdgeHandle> made = s.add_edges({{v[0], v[1]}, {v[1], v[2]}, {v[2], v[1]}, {v[2], v[2]}});
    ASSERT_EQ(made.size(), 4u);
    EXPECT_EQ(made[0], old);
    EXPECT_EQ(made[2], made[1]);
    EXPECT_EQ(record_count<TopologyKind::Edge>(s), 3u);
    EXPECT_EQ(Vertex::edges(s, v[2]), (std::vector<EdgeHandle>{made[1], made[3]}));  // a loop listed once
    EXPECT_EQ(s.add_edge(v[2], v[1]), made[1]);
    // A stale vertex anywhere in the list: nothing is made.
    const VertexHandle stale{v[0].id + 1000, v[0].index};
    EXPECT_THROW(s.add_edges({{v[0], v[2]}, {stale, v[1]}}), StaleHandleError);
    EXPECT_EQ(record_count<TopologyKind::Edge>(s), 3u);
}

}  // namespace
