// Neighbour queries between records: shared vertices of edges, the manifold walk
// of a wire, adjacent and shared faces' edges, edge length.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "topology/edge.h"
#include "topology/face.h"
#include "topology/wire.h"

using namespace vf;

namespace {

struct NeighbourTest : ::testing::Test {
    TopologyStore s;
    VertexHandle v(double x, double y = 0, double z = 0) { return s.add_vertex(x, y, z); }
    FaceHandle quad(VertexHandle a, VertexHandle b, VertexHandle c, VertexHandle d) {
        return s.add_face(Wire::by_vertices(s, {a, b, c, d}, true), {});
    }
};

TEST_F(NeighbourTest, SharedVerticesComparesRecordsNotPositions) {
    VertexHandle a = v(0), b = v(1), twin_of_b = v(1), c = v(2);
    EdgeHandle ab = s.add_edge(a, b);
    EdgeHandle ba = s.add_edge_no_share(b, a);  // a second record over the same pair
    EdgeHandle bc = s.add_edge(b, c);
    EdgeHandle twin_c = s.add_edge(twin_of_b, c);
    EdgeHandle loop = s.add_edge(a, a);

    EXPECT_EQ(Edge::shared_vertices(s, ab, ab), (std::vector<VertexHandle>{a, b}));
    EXPECT_EQ(Edge::shared_vertices(s, ab, ba), (std::vector<VertexHandle>{a, b}));
    EXPECT_EQ(Edge::shared_vertices(s, bc, ab), (std::vector<VertexHandle>{b}));
    EXPECT_EQ(Edge::shared_vertices(s, ab, twin_c), (std::vector<VertexHandle>{}));
    EXPECT_EQ(Edge::shared_vertices(s, loop, loop), (std::vector<VertexHandle>{a}));
    EXPECT_EQ(Edge::shared_vertices(s, loop, ab), (std::vector<VertexHandle>{a}));
}

TEST_F(NeighbourTest, EdgeLengthIsEuclidean) {
    EdgeHandle e = s.add_edge(v(1, 1, 1), v(4, 5, 13));
    EXPECT_EQ(Edge::length(s, e), 13.0);
    VertexHandle a = v(2);
    EXPECT_EQ(Edge::length(s, s.add_edge(a, a)), 0.0);
}

TEST_F(NeighbourTest, ManifoldFollowsTheWalkNotTheStoredDirections) {
    VertexHandle a = v(0), b = v(1), c = v(1, 1), d = v(0, 1);
    s.add_edge(b, a);  // the square below reuses this side backwards
    WireHandle square = Wire::by_vertices(s, {a, b, c, d}, true);
    ASSERT_EQ(Wire::orientations(s, square)[0], false);
    EXPECT_TRUE(Wire::is_manifold(s, square));
    EXPECT_TRUE(Wire::is_manifold(s, Wire::reverse(s, square)));
    EXPECT_TRUE(Wire::is_manifold(s, Wire::by_vertices(s, {a, b, c}, false)));

    std::vector<EdgeHandle> sides = Wire::edges(s, square);
    EXPECT_FALSE(Wire::is_manifold(s, Wire::by_edges(s, {sides[0]})));  // one edge
    EXPECT_FALSE(Wire::is_manifold(s, Wire::by_edges(s, {})));
    // Opposite sides never meet.
    EXPECT_FALSE(Wire::is_manifold(s, s.add_wire({sides[0], sides[2]}, {false, true}, false)));
    // A chain that stops short of its start but claims to be closed.
    EXPECT_FALSE(Wire::is_manifold(s, s.add_wire({sides[1], sides[2]}, {true, true}, true)));
}

TEST_F(NeighbourTest, AdjacentFacesShareAnEdgeNotJustAVertex) {
    // Three quads in a row, and one more touching the last only at a corner.
    VertexHandle p[8];
    for (int i = 0; i < 4; ++i) {
        p[2 * i] = v(i, 0);
        p[2 * i + 1] = v(i, 1);
    }
    FaceHandle left = quad(p[0], p[2], p[3], p[1]);
    FaceHandle middle = quad(p[2], p[4], p[5], p[3]);
    FaceHandle right = quad(p[4], p[6], p[7], p[5]);
    VertexHandle q1 = v(4, 2), q2 = v(3, 2);
    FaceHandle corner = quad(p[7], v(4, 1), q1, q2);

    // Discovery order: the middle quad's second side is the right quad's, its last the left's.
    EXPECT_EQ(Face::adjacent_faces(s, middle), (std::vector<FaceHandle>{right, left}));
    EXPECT_EQ(Face::adjacent_faces(s, left), (std::vector<FaceHandle>{middle}));
    EXPECT_EQ(Face::adjacent_faces(s, corner), (std::vector<FaceHandle>{}));

    // A second face over the same wire touches every edge, yet is listed once; it
    // is met on the first edge, the middle quad only on the last.
    FaceHandle twin = s.add_face(Face::outer_wire(s, right), {});
    EXPECT_EQ(Face::adjacent_faces(s, right), (std::vector<FaceHandle>{twin, middle}));
}

TEST_F(NeighbourTest, SharedEdgesAreTheCommonSetInAFixedOrder) {
    VertexHandle a = v(0), b = v(1), c = v(1, 1), d = v(0, 1), e = v(2), f = v(2, 1);
    FaceHandle one = quad(a, b, c, d);
    FaceHandle two = quad(b, e, f, c);
    EdgeHandle bc = s.add_edge(b, c);
    EXPECT_EQ(Face::shared_edges(s, one, two), (std::vector<EdgeHandle>{bc}));
    EXPECT_EQ(Face::shared_edges(s, two, one), (std::vector<EdgeHandle>{bc}));

    std::vector<EdgeHandle> all = Face::shared_edges(s, one, one);
    std::vector<EdgeHandle> own = Face::edges(s, one);
    ASSERT_EQ(all.size(), 4u);
    for (EdgeHandle x : own) EXPECT_NE(std::find(all.begin(), all.end(), x), all.end());
    EXPECT_EQ(Face::shared_edges(s, one, one), all);  // same inputs, same order
}

TEST_F(NeighbourTest, DistinctEdgesDropRepeatsAcrossRings) {
    VertexHandle a = v(0), b = v(1), c = v(1, 1);
    WireHandle ring = Wire::by_vertices(s, {a, b, c}, true);
    FaceHandle f = s.add_face(ring, {ring});  // the same ring as outline and hole
    EXPECT_EQ(Face::edges(s, f).size(), 6u);
    EXPECT_EQ(Face::distinct_edges(s, f), Wire::edges(s, ring));
}

// Adjacent faces read three tables at once while other threads append faces
// over the same edges: the reads must neither block the writers for good nor
// see a face that is not yet whole.
TEST(NeighbourConcurrency, AdjacencyWhileFacesAreAdded) {
    TopologyStore s;
    constexpr int kSide = 40;
    std::vector<VertexHandle> v;
    for (int i = 0; i <= kSide; ++i)
        for (int j = 0; j <= kSide; ++j) v.push_back(s.add_vertex(i, j, 0));
    auto at = [&](int i, int j) { return v[i * (kSide + 1) + j]; };
    std::vector<FaceHandle> first_row;
    for (int j = 0; j < kSide; ++j)
        first_row.push_back(s.add_face(Wire::by_vertices(s, {at(0, j), at(1, j), at(1, j + 1), at(0, j + 1)}, true), {}));

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 1 + t; i < kSide; i += 4)
                for (int j = 0; j < kSide; ++j)
                    s.add_face(Wire::by_vertices(s, {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)}, true), {});
        });
    std::atomic<std::size_t> seen{0};
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&] {
            for (int round = 0; round < 50; ++round)
                for (FaceHandle f : first_row)
                    for (FaceHandle g : Face::adjacent_faces(s, f)) {
                        Face::outer_wire(s, g);  // a listed face is whole: reading it never throws
                        ++seen;
                    }
        });
    for (auto& th : threads) th.join();

    EXPECT_EQ(s.stats()[3], static_cast<std::size_t>(kSide * kSide));
    EXPECT_GT(seen, 0u);
    // Settled: an inner face of the first row has its two row neighbours and the one above.
    EXPECT_EQ(Face::adjacent_faces(s, first_row[1]).size(), 3u);
}

}  // namespace
