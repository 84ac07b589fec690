// Union, intersection and differences of graphs by position, and the edge
// index behind them checked against a scan of every edge.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "builders.h"
#include "graph/edge_match_index.h"
#include "graph/graph_algebra.h"
#include "graph/graph_edit.h"
#include "graph/graph_store.h"
#include "graph/position_index.h"
#include "topology/vertex.h"

using namespace vf;
using namespace vf::testing;

namespace {

// Checks graph matching by position against answers that are simple enough to verify. The first
// two tests query an EdgeMatchIndex and compare each reply with scan, a plain loop over the same
// list of edge ends. The others build small graphs in one shared store through make and compare
// the handles that union, intersection and differences return, order included. Random inputs come
// from fixed seeds, so a failing case comes up again on the next run.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

bool scan(const std::vector<Point3>& ends, const Point3& a, const Point3& b, double tolerance) {
    // Each edge takes two neighbouring entries, ends 2k and 2k + 1. Testing k + 1 against the
    // size, rather than subtracting from it, keeps an empty list from wrapping the unsigned bound.
    for (std::size_t k = 0; k + 1 < ends.size(); k += 2)
        if (graph::edge_match(ends[k], ends[k + 1], a, b, tolerance)) return true;
    return false;
}

std::vector<Point3> ends_of(const GraphUtil::GraphSnapshot& g) {
    // Keeps the snapshot's order, so edge k lies at 2k and 2k + 1 as scan expects.
    std::vector<Point3> out;
    for (std::size_t k = 0; k < g.end_refs.size(); ++k) out.push_back(g.end_position(k));
    return out;
}

TEST(EdgeMatchIndexTest, AgreesWithAScan) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> lattice(0, 6);
    std::uniform_real_distribution<double> jitter(-0.0015, 0.0015);
    // Sites are 0.5 apart, and two points on one site differ by up to 0.003 in x and in z.
    // Tolerances of 0.001 and 0.002 therefore split points of the same site, while 0.3 joins them
    // without reaching the next site.
    auto point = [&] { return Point3{lattice(rng) * 0.5 + jitter(rng), lattice(rng) * 0.5, jitter(rng)}; };
    for (int round = 0; round < 40; ++round) {
        std::vector<Point3> ends;
        // A hub: many edges from one point, and a few edges with odd ends.
        const Point3 hub = point();
        // Every third edge starts at the hub, 20 of the 60, so many candidates crowd around a
        // single position.
        for (int k = 0; k < 60; ++k) {
            ends.push_back(k % 3 == 0 ? hub : point());
            ends.push_back(point());
        }
        ends.push_back({kNaN, 0, 0});
        ends.push_back({0, 0, 0});
        ends.push_back({kInf, 1, 0});
        ends.push_back({1, 1, 0});
        // The last three tolerances are degenerate, and the index has to agree with the scan there
        // too; 1e9 and infinity put all finite points within reach of one another.
        for (double tolerance : {0.001, 0.002, 0.3, 1e9, kInf, 0.0, -1.0, kNaN}) {
            const graph::EdgeMatchIndex index(ends, tolerance);
            for (int q = 0; q < 200; ++q) {
                const Point3 a = q % 4 == 0 ? hub : point(), b = point();
                EXPECT_EQ(index.matches_any(a, b), scan(ends, a, b, tolerance)) << tolerance;
                EXPECT_EQ(index.matches_any(b, a), scan(ends, b, a, tolerance)) << tolerance;
            }
            // The edge with exactly these ends is in the list, yet a NaN coordinate must match
            // nothing, even under an infinite tolerance.
            EXPECT_FALSE(index.matches_any({kNaN, 0, 0}, {0, 0, 0}));
        }
    }
}

TEST(EdgeMatchIndexTest, TolerancesNearTheRoundingOfFarPositions) {
    // Positions a few units in the last place apart, far from the origin, with
    // tolerances about one unit in the last place: the grid's cells are finer
    // than the positions' own rounding.
    const double x0 = 1e6, ulp = std::nextafter(x0, 2e6) - x0;
    std::vector<Point3> ends;
    for (int k = 0; k < 12; ++k) {
        // One unit here is 2^-33, about 1.16e-10. Stored x offsets run from 0 to 4 units and the
        // queries from -3 to 7, so both sides of the stored range are probed.
        ends.push_back({x0 + (k % 5) * ulp, 0, 0});
        ends.push_back({x0 + 1e-4, (k % 3) * 1e-10, 0});
    }
    // At 0.4 units only identical x values can match, while at 3 units those two units apart match
    // as well.
    for (double tolerance : {0.4 * ulp, ulp, 1.5 * ulp, 3 * ulp})
        for (int i = -3; i < 8; ++i)
            for (int j = 0; j < 3; ++j) {
                const graph::EdgeMatchIndex index(ends, tolerance);
                const Point3 a{x0 + i * ulp, 0, 0}, b{x0 + 1e-4, j * 1e-10, 0};
                EXPECT_EQ(index.matches_any(a, b), scan(ends, a, b, tolerance)) << tolerance << " " << i << " " << j;
                EXPECT_EQ(index.matches_any(b, a), scan(ends, b, a, tolerance));
            }
}

// Every graph a test makes has vertices of its own, so graphs overlap in position but not in
// handles. An expected handle thus also tells which graph an element was taken from.
struct AlgebraTest : ::testing::Test {
    TopologyStore s;

    // A graph over new vertices at the points and new edges between index pairs.
    GraphClusters make(const std::vector<Point3>& points, const std::vector<std::pair<int, int>>& pairs) {
        std::vector<VertexHandle> v = vertices_at(s, points);
        std::vector<EdgeHandle> e;
        for (auto [a, b] : pairs) e.push_back(s.add_edge(v[a], v[b]));
        return GraphUtil::by_vertices_edges(s, v, e);
    }
    std::vector<Point3> positions(GraphClusters g) { return Vertex::points(s, GraphUtil::vertices(s, g)); }
};

TEST_F(AlgebraTest, UnionKeepsGraph1AndAddsWhatGraph2HasMore) {
    GraphClusters g1 = make({{0, 0, 0}, {1, 0, 0}}, {{0, 1}});
    GraphClusters g2 = make({{1.0005, 0, 0}, {2, 0, 0}, {2.0001, 0, 0}}, {{1, 0}, {2, 0}});
    GraphClusters u = GraphUtil::graph_union(s, g1, g2, 0.001);
    // Both vertices of graph2 near (2, 0, 0) are appended: only graph1 is searched.
    const std::vector<VertexHandle> v2 = GraphUtil::vertices(s, g2);
    // The vertex at 1.0005 lies 0.0005 from graph1's (1, 0, 0), so graph1's handle stands for
    // both.
    std::vector<VertexHandle> expected = GraphUtil::vertices(s, g1);
    expected.push_back(v2[1]);
    expected.push_back(v2[2]);
    EXPECT_EQ(GraphUtil::vertices(s, u), expected);
    EXPECT_EQ(GraphUtil::edges(s, u).size(), 3u);
    // An edge of graph2 reversed onto an edge of graph1 is the same edge.
    GraphClusters back = make({{1, 0, 0}, {0, 0, 0}}, {{0, 1}});
    EXPECT_EQ(GraphUtil::edges(s, GraphUtil::graph_union(s, g1, back, 0.001)), GraphUtil::edges(s, g1));
    EXPECT_TRUE(GraphUtil::edges(s, GraphUtil::difference(s, g1, back, 0.001)).empty());
    EXPECT_EQ(GraphUtil::edges(s, GraphUtil::intersection(s, g1, back, 0.001)), GraphUtil::edges(s, g1));
}

TEST_F(AlgebraTest, DifferenceMatchesVerticesAndEdgesApart) {
    GraphClusters triangle = make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1}, {1, 2}, {2, 0}});
    GraphClusters corners = make({{0, 1, 0}, {0, 0, 0}, {1, 0, 0}}, {});
    GraphClusters d = GraphUtil::difference(s, triangle, corners, 0.001);
    // The corners are matched whatever their order, but the second graph has no edges, so the
    // triangle's edges outlive their own end vertices.
    EXPECT_TRUE(GraphUtil::vertices(s, d).empty());
    EXPECT_EQ(GraphUtil::edges(s, d), GraphUtil::edges(s, triangle));
    GraphClusters i = GraphUtil::intersection(s, triangle, corners, 0.001);
    EXPECT_EQ(GraphUtil::vertices(s, i), GraphUtil::vertices(s, triangle));
    EXPECT_TRUE(GraphUtil::edges(s, i).empty());
}

TEST_F(AlgebraTest, ToleranceDecidesAndSymmetricDifferenceAppendsSixClusters) {
    GraphClusters g = make({{0, 0, 0}, {1, 0, 0}}, {{0, 1}});
    GraphClusters near = make({{0.001, 0, 0}, {3, 0, 0}}, {{0, 1}});  // exactly the tolerance away
    // The comparison is strict: a distance of 0.001 is no match at tolerance 0.001, which leaves 2
    // + 2 vertices.
    EXPECT_EQ(GraphUtil::vertices(s, GraphUtil::graph_union(s, g, near, 0.001)).size(), 4u);
    // For the same reason zero tolerance does not match even a vertex with itself.
    EXPECT_EQ(GraphUtil::order(s, GraphUtil::graph_union(s, g, g, 0.0)), 4u);  // graph2 appended whole
    EXPECT_TRUE(GraphUtil::vertices(s, GraphUtil::intersection(s, g, g, kNaN)).empty());
    EXPECT_EQ(GraphUtil::vertices(s, GraphUtil::intersection(s, g, g, kInf)).size(), 2u);

    // Counted only now, since the calls above append clusters too.
    const std::size_t clusters = s.stats()[7];
    GraphClusters x = GraphUtil::symmetric_difference(s, g, near, 0.001);
    EXPECT_EQ(s.stats()[7], clusters + 6);
    std::vector<VertexHandle> expected = GraphUtil::vertices(s, g);
    for (VertexHandle v : GraphUtil::vertices(s, near)) expected.push_back(v);
    EXPECT_EQ(GraphUtil::vertices(s, x), expected);
    GraphClusters none = GraphUtil::symmetric_difference(s, g, g, 0.001);
    // Both counts are unsigned, so a zero sum means that neither vertices nor edges are left.
    EXPECT_EQ(GraphUtil::order(s, none) + GraphUtil::size(s, none), 0u);
}

TEST_F(AlgebraTest, LargeGraphsMatchAPairwiseScan) {
    // Two jittered grids overlapping by half: the hashed matching gives what a
    // scan of every pair gives.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> jitter(-0.0008, 0.0008);
    auto grid = [&](double x0) {
        std::vector<Point3> p;
        std::vector<std::pair<int, int>> e;
        for (int i = 0; i < 30; ++i)
            for (int j = 0; j < 30; ++j) {
                // Columns 15 to 29 occur in both grids. Jitter moves their points apart by up to
                // 0.0016 per axis, so at tolerance 0.001 some pairs match and others do not.
                p.push_back({x0 + i + jitter(rng), j + jitter(rng), 0});
                if (i > 0) e.emplace_back((i - 1) * 30 + j, i * 30 + j);
                // Leaves gaps in the columns. The second grid is shifted by 15, a multiple of 3,
                // so its gaps fall on the same positions.
                if (j > 0 && (i + j) % 3) e.emplace_back(i * 30 + j, i * 30 + j - 1);
            }
        return make(p, e);
    };
    GraphClusters a = grid(0), b = grid(15);
    const GraphUtil::GraphSnapshot sa = GraphUtil::read_graph(s, a), sb = GraphUtil::read_graph(s, b);
    std::vector<VertexHandle> vertices = sa.vertices;
    for (std::size_t j = 0; j < sb.vertices.size(); ++j) {
        bool found = false;
        // Searches the first graph's positions, not the growing result, because vertices of the
        // second graph are not matched among themselves.
        for (const Point3& p : sa.positions) found = found || graph::within(sb.positions[j], p, 0.001);
        if (!found) vertices.push_back(sb.vertices[j]);
    }
    std::vector<EdgeHandle> edges = sa.edges;
    for (std::size_t k = 0; k < sb.edges.size(); ++k)
        if (!scan(ends_of(sa), sb.end_position(2 * k), sb.end_position(2 * k + 1), 0.001))
            edges.push_back(sb.edges[k]);
    GraphClusters u = GraphUtil::graph_union(s, a, b, 0.001);
    EXPECT_EQ(GraphUtil::vertices(s, u), vertices);
    EXPECT_EQ(GraphUtil::edges(s, u), edges);
    // These bounds prove that some vertices were appended and at least one was matched, so the
    // comparison covers both outcomes.
    EXPECT_GT(vertices.size(), sa.vertices.size());
    EXPECT_LT(vertices.size(), sa.vertices.size() + sb.vertices.size());
}

TEST_F(AlgebraTest, StaleGraphRefusedBeforeAnythingIsAppended) {
    GraphClusters g = make({{0, 0, 0}}, {});
    // These ids belong to nothing in the store. The stale graph is passed once as second and once
    // as first argument, and unchanged stats show that both are checked before any append.
    const GraphClusters stale{ClusterHandle{12345, 0}, ClusterHandle{12346, 1}};
    auto before = s.stats();
    EXPECT_THROW(GraphUtil::graph_union(s, g, stale, 0.001), StaleHandleError);
    EXPECT_THROW(GraphUtil::symmetric_difference(s, stale, g, 0.001), StaleHandleError);
    EXPECT_EQ(s.stats(), before);
}

}  // namespace
