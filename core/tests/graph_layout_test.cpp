// Layouts and graphs rebuilt at their positions: the fixed layouts by their
// coordinates, the spring layouts against a plain sweep over the pairs (to
// the last bit), and the records a reshape makes or refuses to make.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "builders.h"
#include "graph/graph_edit.h"
#include "graph/graph_layout.h"
#include "graph/graph_reshape.h"
#include "graph/graph_store.h"
#include "topology/edge.h"
#include "topology/vertex.h"

using namespace vf;
using namespace vf::testing;
using graph::kNone;

namespace {

// Flattens the pairs into the list of ends that build_adjacency takes, two entries per edge: {0,
// 1}, {1, 2} becomes 0, 1, 1, 2.
graph::Adjacency adjacency(std::size_t n, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& edges) {
    std::vector<std::uint32_t> ends;
    for (auto [a, b] : edges) ends.push_back(a), ends.push_back(b);
    return graph::build_adjacency(n, ends);
}

// The spring layout written as one sweep over the pairs i < j per iteration.
std::vector<Point3> sweep_spring(const graph::Adjacency& a, int iterations, double k, bool space) {
    // This is the reference that the library's spring layouts must match to the last bit. The
    // order of the additions and the grouping of the products are therefore part of the expected
    // result: rewriting an expression into an algebraically equal one can change the rounding and
    // fail the comparison.
    const std::size_t n = a.vertex_count();
    const double pi = std::numbers::pi;
    std::vector<std::array<double, 3>> pos(n);
    for (std::size_t i = 0; i < n; ++i) {
        // In space the start is a spiral from the pole (0, 0, 1) downwards; in the plane it is the
        // unit circle. Vertex 0 has t = f = 0, so it starts at (0, 0, 1) or (1, 0, 0).
        const double t = 2.0 * pi * double(i) / double(n), f = pi * double(i) / double(n);
        pos[i] = space ? std::array<double, 3>{std::cos(t) * std::sin(f), std::sin(t) * std::sin(f), std::cos(f)}
                       : std::array<double, 3>{std::cos(t), std::sin(t), 0.0};
    }
    const int dims = space ? 3 : 2;
    // In the plane k is scaled by the vertex count: 40 vertices and k = 0.3 give about 0.047. In
    // space k is used as it is.
    const double big_k = space ? k : k * std::sqrt(1.0 / double(n));
    auto dist = [&](const std::array<double, 3>& d) {
        // The floor of 0.01 keeps the divisions below finite when two vertices coincide or a
        // displacement is zero.
        return std::max(space ? std::sqrt((d[0] * d[0] + d[1] * d[1]) + d[2] * d[2]) : std::sqrt(d[0] * d[0] + d[1] * d[1]),
                        0.01);
    };
    for (int it = 0; it < iterations; ++it) {
        // Displacements start from zero in each iteration and are all computed from the same
        // positions. Nothing moves until both force loops are done, so a vertex never reacts to a
        // half-updated layout.
        std::vector<std::array<double, 3>> disp(n, {0.0, 0.0, 0.0});
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i + 1; j < n; ++j) {
                std::array<double, 3> d{pos[i][0] - pos[j][0], pos[i][1] - pos[j][1], pos[i][2] - pos[j][2]};
                // Each pair pushes apart with force K * K / l, applied with opposite signs to its
                // two ends. For two linked vertices this balances the pull l * l / K below at l =
                // K.
                const double l = dist(d), f = big_k * big_k / l;
                for (int c = 0; c < dims; ++c) disp[i][c] = disp[i][c] + f * (d[c] / l), disp[j][c] = disp[j][c] - f * (d[c] / l);
            }
        for (std::uint32_t i = 0; i < n; ++i)
            for (std::uint32_t j : a.row(i)) {
                // Taking j > i handles an edge from its lower end alone and skips loops. A
                // neighbour that is listed twice in the row pulls twice.
                if (j <= i) continue;
                std::array<double, 3> d{pos[i][0] - pos[j][0], pos[i][1] - pos[j][1], pos[i][2] - pos[j][2]};
                const double l = dist(d), f = l * l / big_k;
                for (int c = 0; c < dims; ++c) disp[i][c] = disp[i][c] - f * (d[c] / l), disp[j][c] = disp[j][c] + f * (d[c] / l);
            }
        for (std::size_t i = 0; i < n; ++i) {
            const double l = dist(disp[i]);
            // The direction has length at most 1 and is scaled by at most 0.1, which caps the
            // step. A displacement of length 0.5 moves the vertex 0.1, and one of 0.05 moves it
            // 0.05. Below the floor, dividing by 0.01 and multiplying by it again leaves the small
            // displacement in effect.
            for (int c = 0; c < dims; ++c) pos[i][c] = pos[i][c] + (disp[i][c] / l) * std::min(l, 0.1);
        }
    }
    std::vector<Point3> out;
    for (auto& p : pos) out.push_back({p[0], p[1], p[2]});
    return out;
}

TEST(LayoutTest, FixedLayouts) {
    EXPECT_EQ(graph::grid_layout(5), (std::vector<Point3>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, -1, 0}, {1, -1, 0}}));
    // Equality treats -0.0 and 0.0 as the same, so the sign of the zero needs a check of its own.
    EXPECT_TRUE(std::signbit(graph::grid_layout(1)[0].y));  // row 0 is y = -0.0
    const std::vector<Point3> circle = graph::circular_layout(4);
    EXPECT_EQ(circle[0], (Point3{1, 0, 0}));
    EXPECT_NEAR(circle[1].y, 1.0, 1e-15);
    EXPECT_NEAR(circle[2].x, -1.0, 1e-15);

    // A path from its first vertex, and a star from its centre.
    EXPECT_EQ(graph::tree_layout(adjacency(3, {{0, 1}, {1, 2}}), 0),
              (std::vector<Point3>{{0, -0.0, 0}, {0, -1, 0}, {0, -2, 0}}));
    // The root is vertex 1 and the edges name it at either end, so the tree must ignore edge
    // direction. Its three leaves lie one level down at x = -2/3, 0 and 2/3.
    const std::vector<Point3> star = graph::tree_layout(adjacency(4, {{1, 0}, {1, 2}, {3, 1}}), 1);
    EXPECT_EQ(star[1], (Point3{0, 0, 0}));
    EXPECT_EQ(star[0], (Point3{-2.0 / 3.0, -1, 0}));  // leaves in the order of the centre's row
    EXPECT_EQ(star[2], (Point3{0, -1, 0}));
    EXPECT_EQ(star[3], (Point3{2.0 / 3.0, -1, 0}));
    // An unreachable vertex stays at the origin with y = +0.0.
    const std::vector<Point3> apart = graph::tree_layout(adjacency(3, {{0, 1}}), 0);
    EXPECT_EQ(apart[2], (Point3{0, 0, 0}));
    EXPECT_FALSE(std::signbit(apart[2].y));
}

TEST(LayoutTest, SpringLayoutsEqualAPlainSweepBitForBit) {
    // The edge between 5 and 9 is given in both directions, 39 links back to 0, and vertices such
    // as 4 have no edges and feel just the repulsion.
    const graph::Adjacency a = adjacency(40, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {5, 9}, {9, 5}, {7, 30}, {39, 0}, {12, 13}});
    for (bool space : {false, true}) {
        const std::vector<Point3> got =
            space ? graph::spring_layout_3d(a, 25, 0.3) : graph::spring_layout_2d(a, 25, 0.3);
        const std::vector<Point3> want = sweep_spring(a, 25, 0.3, space);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << i << (space ? " 3d" : " 2d");
    }
    // No iterations: the starting positions.
    EXPECT_EQ(graph::spring_layout_2d(a, 0, 0.1), graph::circular_layout(40));
    // A lone vertex has nothing to push or pull it, so it stays at its starting pole through all
    // five iterations.
    EXPECT_EQ(graph::spring_layout_3d(adjacency(1, {}), 5, 0.1), (std::vector<Point3>{{0, 0, 1}}));
}

TEST(LayoutTest, SpringMovesAtMostOneTenthPerIteration) {
    const graph::Adjacency a = adjacency(2, {{0, 1}});
    std::vector<Point3> before = graph::circular_layout(2);
    for (int it = 1; it <= 5; ++it) {
        // Every run starts again from the circle, so the results for it - 1 and it iterations
        // differ by exactly one step. The slack of 1e-15 allows for rounding in the hypotenuse.
        const std::vector<Point3> after = graph::spring_layout_2d(a, it, 0.1);
        for (int i = 0; i < 2; ++i)
            EXPECT_LE(std::hypot(after[i].x - before[i].x, after[i].y - before[i].y), 0.1 + 1e-15);
        before = after;
    }
}

struct ReshapeTest : ::testing::Test {
    TopologyStore s;
    GraphClusters path3() {
        // The path lies away from the origin, so none of its positions can be mistaken for one
        // made by the layouts below.
        std::vector<VertexHandle> v = vertices_at(s, {{5, 5, 5}, {6, 5, 5}, {7, 5, 5}});
        return GraphUtil::by_vertices_edges(s, v, {s.add_edge(v[0], v[1]), s.add_edge(v[1], v[2])});
    }
    std::vector<Point3> positions(GraphClusters g) { return Vertex::points(s, GraphUtil::vertices(s, g)); }
};

TEST_F(ReshapeTest, ChoosesTheLayoutByNameAndBuildsNewRecords) {
    GraphClusters g = path3();
    const std::vector<Point3> old = positions(g);
    auto before = s.stats();
    GraphClusters grid = GraphUtil::reshape(s, g, "GRID", std::nullopt, std::nullopt, std::nullopt, 0.001);
    auto after = s.stats();
    // Three vertices, two edges and the two clusters of the new graph are added; the source
    // graph's records are not reused.
    before[0] += 3, before[1] += 2, before[7] += 2;
    EXPECT_EQ(after, before);
    EXPECT_EQ(positions(grid), (std::vector<Point3>{{0, 0, 0}, {1, 0, 0}, {0, -1, 0}}));
    EXPECT_EQ(positions(g), old);  // never moved

    EXPECT_EQ(positions(GraphUtil::reshape(s, g, "Circle", std::nullopt, std::nullopt, std::nullopt, 0.001)),
              graph::circular_layout(3));
    const std::vector<Point3> from_middle =
        positions(GraphUtil::reshape(s, g, "tree2d", std::nullopt, std::nullopt, s.add_vertex(6, 5, 5.0001), 0.001));
    EXPECT_EQ(from_middle[1], (Point3{0, -0.0, 0}));
    // A root matching no graph vertex makes vertex 0 the root.
    EXPECT_EQ(positions(GraphUtil::reshape(s, g, "tree", std::nullopt, std::nullopt, s.add_vertex(0, 0, 0), 0.001))[2],
              (Point3{0, -2, 0}));
    const std::vector<Point3> spiral =
        positions(GraphUtil::reshape(s, g, "SPRING3D", std::nullopt, std::uint64_t{0}, std::nullopt, 0.001));
    EXPECT_EQ(spiral[0], (Point3{0, 0, 1}));
    // Names that are not recognised, the empty one included, are accepted and give the circle
    // here.
    for (const char* other : {"", "kamada", "spring 4d"})
        EXPECT_EQ(positions(GraphUtil::reshape(s, g, other, std::nullopt, std::uint64_t{0}, std::nullopt, 0.001)),
                  graph::circular_layout(3));
}

TEST_F(ReshapeTest, DoubledEdgeListedTwiceAndEmptyGraphForAnyName) {
    std::vector<VertexHandle> v = vertices_at(s, {{0, 0, 0}, {1, 0, 0}});
    EdgeHandle e = s.add_edge(v[0], v[1]);
    // This edge has its own vertex records and runs the other way, so its ends can be matched to
    // the graph's vertices by position alone.
    EdgeHandle again = s.add_edge(s.add_vertex(1, 0, 0), s.add_vertex(0, 0, 0));
    GraphClusters g = GraphUtil::by_vertices_edges(s, v, {e, again});
    GraphClusters r = GraphUtil::reshape(s, g, "circular", std::nullopt, std::nullopt, std::nullopt, 0.001);
    std::vector<EdgeHandle> edges = GraphUtil::edges(s, r);
    // The size counts both listings, while the list of edges returns the shared record once.
    EXPECT_EQ(GraphUtil::size(s, r), 2u);
    EXPECT_EQ(edges.size(), 1u);

    // The graph has an edge but no vertices, so there is nothing to lay out. The negative k and
    // the huge iteration count passed next are then no reason to refuse.
    GraphClusters empty = GraphUtil::by_vertices_edges(s, {}, {e});
    GraphClusters out = GraphUtil::reshape(s, empty, "spring", -1.0, std::uint64_t{1} << 60, std::nullopt, 0.001);
    EXPECT_EQ(GraphUtil::order(s, out) + GraphUtil::size(s, out), 0u);
}

TEST_F(ReshapeTest, SpringRefusesBadKAndTooMuchWorkBeforeAppending) {
    GraphClusters g = path3();
    auto before = s.stats();
    // 1e-300 and 1e300 are positive and finite but lie outside the allowed range of k, so a test
    // for sign and finiteness alone would not be enough.
    for (double k : {0.0, -0.1, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     1e-300, 1e300})
        EXPECT_THROW(GraphUtil::reshape(s, g, "spring 2d", k, std::nullopt, std::nullopt, 0.001), KernelError) << k;
    // k is left to its default here, so the iteration count is the sole reason for the refusal.
    EXPECT_THROW(GraphUtil::reshape(s, g, "spring 3d", std::nullopt, GraphUtil::kMaxSpringIterations + 1,
                                    std::nullopt, 0.001),
                 KernelError);
    // This has to be compared before the calls below, which succeed and append records.
    EXPECT_EQ(s.stats(), before);
    // k does not matter to the other layouts.
    GraphUtil::reshape(s, g, "grid", 0.0, GraphUtil::kMaxSpringIterations + 1, std::nullopt, 0.001);
    // The extreme k still allowed keeps every position finite.
    for (double k : {GraphUtil::kMinSpringK, GraphUtil::kMaxSpringK})
        for (const Point3& p : positions(GraphUtil::reshape(s, g, "spring", k, 200, std::nullopt, 0.001)))
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << k;
}

}  // namespace
