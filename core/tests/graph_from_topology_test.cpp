// Dual graphs of every kind of entity: the element vertices, the rounded keys
// that join wire edges and shell faces, cells joined across coincident faces,
// and what a call appends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "builders.h"
#include "graph/graph_edit.h"
#include "graph/graph_from_topology.h"
#include "graph/graph_store.h"
#include "topology/cell_complex.h"
#include "topology/cluster.h"
#include "topology/edge.h"
#include "topology/vertex.h"

using namespace vf;
using namespace vf::testing;

namespace {

// In a key, a NaN coordinate or product rounds to 0, so a bad coordinate still yields a usable
// key.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// An infinite reciprocal is what a tolerance of 0 leads to; the zero-tolerance tests below depend
// on how it rounds.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The product v * reciprocal is rounded to the nearest integer, with halves going away from zero:
// 0.25 * 2 = 0.5 gives 1, -0.25 * 2 = -0.5 gives -1, and 0.24 * 2 = 0.48 gives 0.
struct KeyCase {
    double v, reciprocal;
    std::int64_t expected;
};

class KeyRoundTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyRoundTest, RoundsHalfAwayAndSaturates) {
    EXPECT_EQ(GraphUtil::key_round(GetParam().v, GetParam().reciprocal), GetParam().expected);
}

// The later cases cover products that an int64 cannot hold. A NaN product, which includes 0 *
// infinity, gives 0. Infinite products and those from 2^63 up are clamped to the int64 limits,
// because converting them directly would be undefined behaviour. -2^63 is exactly INT64_MIN, so
// that case sits on the limit itself.
INSTANTIATE_TEST_SUITE_P(Cases, KeyRoundTest,
                         ::testing::Values(KeyCase{0.25, 2.0, 1}, KeyCase{-0.25, 2.0, -1}, KeyCase{0.24, 2.0, 0},
                                           KeyCase{0.26, 2.0, 1}, KeyCase{-0.2, 2.0, 0}, KeyCase{kNaN, 2.0, 0},
                                           KeyCase{1.0, kNaN, 0}, KeyCase{0.0, kInf, 0},
                                           KeyCase{1e-300, kInf, INT64_MAX}, KeyCase{-1e-300, kInf, INT64_MIN},
                                           KeyCase{9223372036854775808.0, 1.0, INT64_MAX},
                                           KeyCase{-9223372036854775808.0, 1.0, INT64_MIN},
                                           KeyCase{1e300, 1.0, INT64_MAX}));

// Every test gets a fresh store, so counts and handles from one test cannot affect another. The
// helpers read a graph back through the store as list positions or coordinates, which lets
// expectations be written without naming handles.
struct DualTest : ::testing::Test {
    TopologyStore s;

    std::size_t vertex_count(GraphClusters g) { return GraphUtil::vertices(s, g).size(); }
    std::vector<Point3> positions(GraphClusters g) { return Vertex::points(s, GraphUtil::vertices(s, g)); }
    // Each graph edge as the pair of vertex-list positions of its ends.
    std::vector<std::pair<std::size_t, std::size_t>> pairs(GraphClusters g) {
        // Ends are looked up by handle and not by coordinates, so two graph vertices at the same
        // place keep separate positions. The result keeps the order of the graph's edge list and
        // the start and end of each edge, and tests that compare whole lists rely on both.
        const std::vector<VertexHandle> v = GraphUtil::vertices(s, g);
        std::vector<std::pair<std::size_t, std::size_t>> out;
        for (EdgeHandle e : GraphUtil::edges(s, g)) {
            const auto [a, b] = Edge::vertices(s, e);
            out.emplace_back(std::find(v.begin(), v.end(), a) - v.begin(), std::find(v.begin(), v.end(), b) - v.begin());
        }
        return out;
    }
    // With closed set, an edge from the last point back to the first is added: four points make
    // four edges, against three when open.
    WireHandle wire(const std::vector<Point3>& points, bool closed) {
        return Wire::by_vertices(s, vertices_at(s, points), closed);
    }
};

TEST_F(DualTest, VertexGeometryKeyText) {
    // Tolerance 0.5 gives a reciprocal of 2, so 1.0 becomes 2, -0.2 becomes -0.4 and rounds to 0,
    // and 2.5 becomes 5. The zero is written without a minus sign.
    EXPECT_EQ(GraphUtil::vertex_geometry_key(s, s.add_vertex(1.0, -0.2, 2.5), 0.5), "(2,0,5)");
    // With tolerance 0 the products are minus infinity, plus infinity and NaN, which become the
    // two int64 limits and 0.
    EXPECT_EQ(GraphUtil::vertex_geometry_key(s, s.add_vertex(-1.0, 3.0, kNaN), 0.0),
              "(-9223372036854775808,9223372036854775807,0)");
}

TEST_F(DualTest, SingleElementsAndTheVertexItself) {
    VertexHandle v = s.add_vertex(1, 2, 3);
    // This is a copy of the counts, so the expected growth can be added to it and the whole set
    // compared. A count that grew unexpectedly then fails the test too.
    auto before = s.stats();
    GraphClusters g = GraphUtil::by_topology(s, v, true, 1e-4);
    // For a vertex the graph holds the very same handle, not a new vertex at the same position.
    EXPECT_EQ(GraphUtil::vertices(s, g), std::vector<VertexHandle>{v});
    auto after = s.stats();
    before[7] += 2;  // nothing but the two clusters
    EXPECT_EQ(after, before);

    EdgeHandle e = s.add_edge(s.add_vertex(0, 0, 0), s.add_vertex(2, 4, 6));
    EXPECT_EQ(positions(GraphUtil::by_topology(s, e, true, 1e-4)), (std::vector<Point3>{{1, 2, 3}}));
    FaceHandle f = polygon(s, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    EXPECT_EQ(positions(GraphUtil::by_topology(s, f, true, 1e-4)), (std::vector<Point3>{{1, 1, 0}}));
    // The box has its low corner at (2, 0, 0) and side 2, so its centre is (3, 1, 1).
    CellHandle c = box(s, {2, 0, 0}, 2.0);
    GraphClusters cell = GraphUtil::by_topology(s, c, true, 1e-4);
    EXPECT_EQ(positions(cell), (std::vector<Point3>{{3, 1, 1}}));
    EXPECT_TRUE(GraphUtil::edges(s, cell).empty());

    // A cluster's members are not read: its graph is empty.
    GraphClusters empty = GraphUtil::by_topology(s, Cluster::by_cells(s, {c}), true, 1e-4);
    EXPECT_EQ(GraphUtil::order(s, empty), 0u);
    EXPECT_EQ(GraphUtil::size(s, empty), 0u);
}

TEST_F(DualTest, WireEdgesJoinAtSharedEnds) {
    // Four edges in a ring share four corners, which gives four joins. The open wire below has
    // three edges and two inner points, so just its neighbouring edges are joined.
    GraphClusters closed = GraphUtil::by_topology(s, wire({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true), true, 1e-4);
    EXPECT_EQ(vertex_count(closed), 4u);
    EXPECT_EQ(GraphUtil::size(s, closed), 4u);
    EXPECT_EQ(positions(closed)[0], (Point3{0.5, 0, 0}));
    GraphClusters open = GraphUtil::by_topology(s, wire({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, false), true, 1e-4);
    EXPECT_EQ(pairs(open), (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {1, 2}}));
    // With the flag off the element vertices are still made, but no joins between them.
    GraphClusters alone = GraphUtil::by_topology(s, wire({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, false), false, 1e-4);
    EXPECT_EQ(vertex_count(alone), 2u);
    EXPECT_EQ(GraphUtil::size(s, alone), 0u);
}

TEST_F(DualTest, WireKeysJoinCoincidentRecordsAndAllPairsAtAPoint) {
    // Three edges meeting at the origin, each with its own origin record: three pairs.
    std::vector<EdgeHandle> star;
    for (Point3 tip : {Point3{1, 0, 0}, Point3{0, 1, 0}, Point3{0, 0, 1}})
        star.push_back(s.add_edge(s.add_vertex(0, 0, 0), s.add_vertex(tip.x, tip.y, tip.z)));
    GraphClusters g = GraphUtil::by_topology(s, Wire::by_edges(s, star), true, 1e-4);
    // The pairs come out in ascending order of the wire's edge positions, and the comparison is
    // sensitive to that order.
    EXPECT_EQ(pairs(g), (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {0, 2}, {1, 2}}));

    // Tolerance 0.5: 0.24 and 0.26 straddle a rounding boundary and stay apart;
    // 0.26 and 0.3 round alike and are joined.
    auto two = [&](double x1, double x2) {
        EdgeHandle a = s.add_edge(s.add_vertex(-5, 0, 0), s.add_vertex(x1, 0, 0));
        EdgeHandle b = s.add_edge(s.add_vertex(x2, 0, 0), s.add_vertex(5, 7, 0));
        return GraphUtil::size(s, GraphUtil::by_topology(s, Wire::by_edges(s, {a, b}), true, 0.5));
    };
    // At reciprocal 2, 0.24 becomes 0.48 and rounds to 0, while 0.26 becomes 0.52 and rounds to 1.
    // These points are closer together than 0.26 and 0.3, yet they are not joined: equal keys
    // decide, not distance.
    EXPECT_EQ(two(0.24, 0.26), 0u);
    EXPECT_EQ(two(0.26, 0.3), 1u);
    // Tolerance 0 keeps only the signs: (1, 2, 0) and (3, 4, 0) share the key (max, max, 0).
    EdgeHandle a = s.add_edge(s.add_vertex(-1, -1, 0), s.add_vertex(1, 2, 0));
    // The other two ends have the keys (min, min, 0) and (min, max, 0), so the single join comes
    // from the shared key alone.
    EdgeHandle b = s.add_edge(s.add_vertex(3, 4, 0), s.add_vertex(-9, 5, 0));
    EXPECT_EQ(GraphUtil::size(s, GraphUtil::by_topology(s, Wire::by_edges(s, {a, b}), true, 0.0)), 1u);
}

TEST_F(DualTest, EdgesSharingBothEndsJoinOnceAndADegenerateEdgeJoinsItself) {
    VertexHandle p = s.add_vertex(0, 0, 0), q = s.add_vertex(1, 0, 0);
    EdgeHandle a = s.add_edge(p, q);
    // The second edge runs the opposite way between its own vertex records, so the two edges meet
    // under two keys. The pair is still joined once, not once for each shared end.
    EdgeHandle b = s.add_edge(s.add_vertex(1, 0, 0), s.add_vertex(0, 0, 0));
    EXPECT_EQ(GraphUtil::size(s, GraphUtil::by_topology(s, Wire::by_edges(s, {a, b}), true, 1e-4)), 1u);
    // Both ends of the short edge round to one key, so it is filed twice there.
    EdgeHandle tiny = s.add_edge(s.add_vertex(5, 5, 5), s.add_vertex(5.00001, 5, 5));
    GraphClusters g = GraphUtil::by_topology(s, Wire::by_edges(s, {tiny}), true, 1e-4);
    ASSERT_EQ(GraphUtil::edges(s, g).size(), 1u);
    const auto [start, end] = Edge::vertices(s, GraphUtil::edges(s, g)[0]);
    EXPECT_EQ(start, end);
}

TEST_F(DualTest, RepeatedElementGetsTwoVerticesAndTheLaterOneIsJoined) {
    // The wire lists a, b and a again, so the key at x = 1 is reached by three listings but by two
    // distinct edges.
    EdgeHandle a = s.add_edge(s.add_vertex(0, 0, 0), s.add_vertex(1, 0, 0));
    EdgeHandle b = s.add_edge(s.add_vertex(1, 0, 0), s.add_vertex(2, 0, 0));
    GraphClusters g = GraphUtil::by_topology(s, Wire::by_edges(s, {a, b, a}), true, 1e-4);
    EXPECT_EQ(vertex_count(g), 3u);
    // Positions 0 and 2 are both `a`; only 2 (the later) takes part.
    for (auto [i, j] : pairs(g)) {
        EXPECT_NE(i, 0u);
        EXPECT_NE(j, 0u);
    }
}

TEST_F(DualTest, BoxShellJoinsEachFaceToItsFourNeighbours) {
    ShellHandle shell = Cell::outer_shell(s, box(s, {0, 0, 0}));
    GraphClusters g = GraphUtil::by_topology(s, shell, true, 1e-4);
    EXPECT_EQ(vertex_count(g), 6u);
    // Six faces with four neighbours each give 6 * 4 / 2 = 12 joins, one for each edge of the box.
    EXPECT_EQ(GraphUtil::size(s, g), 12u);
    // Faces: bottom, top, y-min, x-max, y-max, x-min; opposites never joined.
    for (auto [i, j] : pairs(g)) {
        EXPECT_FALSE((i == 0 && j == 1) || (i == 1 && j == 0));
        EXPECT_FALSE((std::min(i, j) == 2 && std::max(i, j) == 4) || (std::min(i, j) == 3 && std::max(i, j) == 5));
    }
    EXPECT_EQ(positions(g)[1], (Point3{0.5, 0.5, 1}));
}

TEST_F(DualTest, CellComplexJoinsCellsAcrossFacesOnly) {
    // Three in a row, one more meeting the last only along an edge.
    std::vector<CellHandle> cells = {box(s, {0, 0, 0}), box(s, {1, 0, 0}), box(s, {2, 0, 0}), box(s, {3, 1, 0})};
    CellComplexHandle cc = CellComplex::by_cells(s, cells);
    auto before = s.stats();
    GraphClusters g = GraphUtil::by_topology(s, cc, true, 1e-4);
    EXPECT_EQ(pairs(g), (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {1, 2}}));
    EXPECT_EQ(positions(g)[1], (Point3{1.5, 0.5, 0.5}));
    auto after = s.stats();
    // Four cells give four new vertices and two joins give two new edges, besides the two
    // clusters. No face or cell of the complex is copied.
    before[0] += 4, before[1] += 2, before[7] += 2;
    EXPECT_EQ(after, before);
    EXPECT_EQ(GraphUtil::size(s, GraphUtil::by_topology(s, cc, false, 1e-4)), 0u);
    // Separate boxes that were never glued are joined by geometry alone.
    CellComplexHandle loose =
        CellComplex::by_cells(s, {box(s, {10, 0, 0}), box(s, {10, 0, 1.00005})});  // a gap below the tolerance
    // The top of the lower box is at z = 1 and the bottom of the upper one at z = 1.00005, a gap
    // of half the tolerance. Joining therefore cannot depend on the two cells having the same face
    // record.
    EXPECT_EQ(GraphUtil::size(s, GraphUtil::by_topology(s, loose, true, 1e-4)), 1u);
}

TEST_F(DualTest, CellVerticesAreTheirOuterShellsCentresToTheLastBit) {
    // Uneven prisms, one with a cavity, glued so that they share faces.
    std::vector<CellHandle> cells = {prism(s, {{0, 0}, {3, 0}, {2.7, 1.9}, {0.4, 2.2}}, 1.3),
                                     prism(s, {{3, 0}, {5.1, 0.3}, {2.7, 1.9}}, 1.3, {0, 0, 0}),
                                     prism(s, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0.7, {0.1, 0.2, 1.3})};
    // The cavity is passed as an inner shell. The expected centre is read from the outer shell
    // alone, so inner shells must not shift the vertex.
    const CellHandle outer = box(s, {10, 10, 10}, 3.0);
    const CellHandle with_cavity =
        s.add_cell(Cell::outer_shell(s, outer), {Cell::outer_shell(s, box(s, {11, 11, 11}, 1.0))});
    cells.push_back(with_cavity);
    CellComplexHandle cc = CellComplex::by_cells(s, cells);
    const std::vector<Point3> got = positions(GraphUtil::by_topology(s, cc, true, 1e-4));
    // Vertices must come in the order of the cells, as the loop pairs them by index. The points
    // are compared for equality with no tolerance, so even a different order of summation could
    // show up here.
    ASSERT_EQ(got.size(), cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i)
        EXPECT_EQ(got[i], Shell::center_of_mass(s, Cell::outer_shell(s, cells[i]))) << i;
}

TEST_F(DualTest, LatticeComplexHasEveryFaceNeighbour) {
    // Cells are numbered x + 4y + 16z, because x runs fastest. The expected list can then recover
    // the coordinates from an index.
    constexpr int kSide = 4;
    std::vector<CellHandle> cells;
    for (int z = 0; z < kSide; ++z)
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) cells.push_back(box(s, {double(x), double(y), double(z)}));
    GraphClusters g = GraphUtil::by_topology(s, CellComplex::by_cells(s, cells), true, 1e-4);
    const std::vector<std::pair<std::size_t, std::size_t>> found = pairs(g);
    std::vector<std::pair<std::size_t, std::size_t>> expected;
    for (std::size_t i = 0; i < cells.size(); ++i)
        for (std::size_t j = i + 1; j < cells.size(); ++j) {
            // The sum of the steps along the three axes is 1 exactly when two cells share a face.
            // Cell 0 thus pairs with 1, 4 and 16, while cells 3 and 4, at (3, 0, 0) and (0, 1, 0),
            // are 4 apart although their indices are adjacent.
            const int d = std::abs(int(i % kSide) - int(j % kSide)) + std::abs(int(i / kSide % kSide) - int(j / kSide % kSide)) +
                          std::abs(int(i / kSide / kSide) - int(j / kSide / kSide));
            if (d == 1) expected.emplace_back(i, j);
        }
    EXPECT_EQ(found, expected);  // in the order of the cell pairs
}

TEST_F(DualTest, StaleEntityRefusedBeforeAnythingIsAppended) {
    TopologyStore other;
    // The wire is valid in its own store, but its handle means nothing to s, which holds no
    // records at all.
    WireHandle w = Wire::by_vertices(other, vertices_at(other, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), true);
    auto before = s.stats();
    EXPECT_THROW(GraphUtil::by_topology(s, AnyHandle(w), true, 1e-4), StaleHandleError);
    EXPECT_THROW(GraphUtil::by_topology(s, AnyHandle(ClusterHandle{99, 0}), true, 1e-4), StaleHandleError);
    EXPECT_THROW(GraphUtil::by_topology(s, AnyHandle(VertexHandle{99, 5}), true, 1e-4), StaleHandleError);
    EXPECT_EQ(s.stats(), before);
}

TEST_F(DualTest, TooManyKeyPairsRefusedBeforeAnythingIsAppended) {
    // Tolerance 0 turns every positive point into one key: n edges from the
    // positive octant make n(n-1)/2 candidate pairs.
    std::vector<EdgeHandle> edges;
    // Both ends of all 15000 edges get the key (max, max, max), which makes 15000 * 14999 / 2 =
    // 112,492,500 pairs of edges.
    for (int i = 0; i < 15000; ++i) edges.push_back(s.add_edge(s.add_vertex(1 + i, 1, 1), s.add_vertex(1 + i, 2, 1)));
    WireHandle w = Wire::by_edges(s, edges);
    auto before = s.stats();
    EXPECT_THROW(GraphUtil::by_topology(s, w, true, 0.0), KernelError);
    // The refusal must come before the element vertices are added, otherwise a failed call would
    // leave them in the store.
    EXPECT_EQ(s.stats(), before);
}

}  // namespace
