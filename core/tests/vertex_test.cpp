// Vertex queries: adjacent vertices and the distance between two vertices.
#include <gtest/gtest.h>

#include "store_fixture.h"
#include "topology/vertex.h"

using namespace vf;
using namespace vf::testing;

namespace {

struct VertexTest : StoreFixture {};

TEST_F(VertexTest, AdjacentVerticesFollowTheVertexEdgeList) {
    std::vector<VertexHandle> v = vertices_at(s, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    Wire::by_vertices(s, v, true);
    // The ring's first edge leads to v[1] and its closing edge to v[3], in the order in which the
    // edges were made.
    EXPECT_EQ(Vertex::adjacent_vertices(s, v[0]), (std::vector<VertexHandle>{v[1], v[3]}));
    // A second edge between the same two vertices lists v[1] again, so the result isn't free of
    // duplicates. The loop edge lists v[0] once as its own neighbour.
    s.add_edge_no_share(v[0], v[1]);
    s.add_edge_no_share(v[0], v[0]);
    EXPECT_EQ(Vertex::adjacent_vertices(s, v[0]), (std::vector<VertexHandle>{v[1], v[3], v[1], v[0]}));
}

// The squares are summed as (dx*dx + dy*dy) + dz*dz: the other orders give
// 100000010.0 here.
TEST_F(VertexTest, DistanceSumsTheSquaresInAFixedOrder) {
    // The square of dz is about 1e16, where doubles lie 2 apart. Added together first, 1 + 0.09 =
    // 1.09 is more than half a step and rounds up. Added one by one, 0.09 is lost and 1 is a tie
    // that rounds back down.
    VertexHandle o = v(0), far = v(1, 0.3, 100000010.0);
    EXPECT_EQ(Vertex::distance(s, o, far), 100000010.00000001);
    EXPECT_EQ(Vertex::distance(s, far, o), 100000010.00000001);
    EXPECT_EQ(Vertex::distance(s, v(0), v(3, 4, 12)), 13.0);
    EXPECT_EQ(Vertex::distance(s, far, far), 0.0);
    EXPECT_EQ(Vertex::distance(s, o, v(0)), 0.0);  // coincident, distinct records
}

TEST_F(VertexTest, DistanceRefusesAStaleHandleOfEitherVertex) {
    VertexHandle a = v(0);
    // The index is a real one and only the id is wrong. The last check turns this round, so both
    // parts of a handle must match.
    VertexHandle stale{a.id + 100, a.index};
    EXPECT_THROW(Vertex::distance(s, a, stale), StaleHandleError);
    EXPECT_THROW(Vertex::distance(s, stale, a), StaleHandleError);
    EXPECT_THROW(Vertex::distance(s, a, VertexHandle{a.id, 1}), StaleHandleError);
}

}  // namespace
