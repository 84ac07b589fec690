// Edge queries, tests and constructions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "store_fixture.h"
#include "topology/edge.h"
#include "topology/vertex.h"

using namespace vf;
using namespace vf::testing;

namespace {

// Checks edge geometry and topology against records built in the store `s`. Vertices, edges, wires
// and quads go in first, then the static `Edge` functions read them back through handles, so the
// expected values depend on which records are shared as well as on coordinates. Tests that care
// about appends take `s.stats()` beforehand and compare it afterwards, slot 0 counting vertices
// and slot 1 edges.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct EdgeTest : StoreFixture {};

// The crossing is found in x and y alone. It lies halfway along the first edge, so z is 0 + 0.5 *
// 2 = 1, although the second edge has z = 0 there.
TEST_F(EdgeTest, Intersect2dInterpolatesZAlongTheFirstEdge) {
    EdgeHandle a = edge({0, 0, 0}, {2, 2, 2});
    std::optional<Point3> hit = Edge::intersect_2d(s, a, edge({0, 2, 0}, {2, 0, 0}), 1e-4);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(*hit, (Point3{1, 1, 1}));
    // The second edge stops short of the first: its parameter exceeds 1 + tolerance.
    EXPECT_FALSE(Edge::intersect_2d(s, a, edge({0, 2, 0}, {0.9, 1.1, 0}), 1e-4).has_value());
    // Parallel in x and y, so there is no single crossing to report.
    EXPECT_FALSE(Edge::intersect_2d(s, a, edge({1, 0, 0}, {3, 2, 0}), 1e-4).has_value());
    // Touching end to end counts, within the slack.
    EXPECT_TRUE(Edge::intersect_2d(s, a, edge({2, 2, 0}, {3, 0, 0}), 1e-4).has_value());
    // A NaN coordinate must end as no hit, not as a point holding NaN.
    EXPECT_FALSE(Edge::intersect_2d(s, a, edge({kNaN, 2, 0}, {2, 0, 0}), 1e-4).has_value());
}

TEST_F(EdgeTest, ClosestPointClampsToTheSegment) {
    EdgeHandle e = edge({0, 0, 0}, {10, 0, 0});
    // The projection falls at -5 / 10 = -0.5 of the edge and is clamped to 0; the next case gives
    // 1.5 and is clamped to 1.
    EXPECT_EQ(Edge::closest_point(s, e, {-5, 3, 0}), (Point3{0, 0, 0}));
    EXPECT_EQ(Edge::closest_point(s, e, {15, 3, 0}), (Point3{10, 0, 0}));
    EXPECT_EQ(Edge::closest_point(s, e, {4, 3, 7}), (Point3{4, 0, 0}));
    // A zero-length edge has no direction to project on, so its one position is the answer.
    EXPECT_EQ(Edge::closest_point(s, edge({1, 1, 1}, {1, 1, 1}), {4, 3, 7}), (Point3{1, 1, 1}));
    // Clamping must not turn a NaN query into an ordinary end point.
    EXPECT_TRUE(std::isnan(Edge::closest_point(s, e, {kNaN, 0, 0}).x));
}

TEST_F(EdgeTest, AdjacentEdgesStartVertexFirstWithoutRepeats) {
    WireHandle chain = wire({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, false);
    std::vector<EdgeHandle> ce = Wire::edges(s, chain);
    EXPECT_EQ(Edge::adjacent_edges(s, ce[1]), (std::vector<EdgeHandle>{ce[0], ce[2]}));

    WireHandle triangle = wire({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true);
    std::vector<EdgeHandle> te = Wire::edges(s, triangle);
    // The closing edge te[2] meets the start vertex and te[1] the end vertex, so the order follows
    // the ends of te[0], not the order of creation.
    EXPECT_EQ(Edge::adjacent_edges(s, te[0]), (std::vector<EdgeHandle>{te[2], te[1]}));

    // A second edge between the same two vertices is joined at both ends: listed once.
    auto [a, b] = Edge::vertices(s, te[0]);
    EdgeHandle twin = s.add_edge_no_share(a, b);
    std::vector<EdgeHandle> around = Edge::adjacent_edges(s, te[0]);
    EXPECT_EQ(std::count(around.begin(), around.end(), twin), 1);
}

TEST_F(EdgeTest, EdgeByOriginDirectionLengthMakesTwoNewVertices) {
    auto before = s.stats();
    // The direction is normalised before the length is applied: z ends at 3 + 2 = 5, not 3 + 20.
    EdgeHandle e = Edge::by_origin_direction_length(s, {1, 2, 3}, {0, 0, 10}, 2);
    EXPECT_EQ(Edge::start_point(s, e), (Point3{1, 2, 3}));
    EXPECT_EQ(Edge::end_point(s, e), (Point3{1, 2, 5}));
    EXPECT_EQ(s.stats()[0], before[0] + 2);
    EXPECT_EQ(s.stats()[1], before[1] + 1);

    // A zero direction puts the end on the origin, yet the two ends stay separate vertex records.
    EdgeHandle flat = Edge::by_origin_direction_length(s, {1, 2, 3}, {0, 0, 0}, 2);
    EXPECT_EQ(Edge::end_point(s, flat), (Point3{1, 2, 3}));
    EXPECT_NE(Edge::start_vertex(s, flat), Edge::end_vertex(s, flat));
}

TEST_F(EdgeTest, SharedVerticesComparesRecordsNotPositions) {
    VertexHandle a = v(0), b = v(1), twin_of_b = v(1), c = v(2);
    EdgeHandle ab = s.add_edge(a, b);
    EdgeHandle ba = s.add_edge_no_share(b, a);  // a second record over the same pair
    EdgeHandle bc = s.add_edge(b, c);
    EdgeHandle twin_c = s.add_edge(twin_of_b, c);
    EdgeHandle loop = s.add_edge(a, a);

    EXPECT_EQ(Edge::shared_vertices(s, ab, ab), (std::vector<VertexHandle>{a, b}));
    // The result follows the first edge's start and end, even though the second edge runs from b
    // to a.
    EXPECT_EQ(Edge::shared_vertices(s, ab, ba), (std::vector<VertexHandle>{a, b}));
    EXPECT_EQ(Edge::shared_vertices(s, bc, ab), (std::vector<VertexHandle>{b}));
    // b and twin_of_b have equal coordinates but are different records, so nothing is shared.
    EXPECT_EQ(Edge::shared_vertices(s, ab, twin_c), (std::vector<VertexHandle>{}));
    // Both ends of the loop are the same vertex, which is listed once.
    EXPECT_EQ(Edge::shared_vertices(s, loop, loop), (std::vector<VertexHandle>{a}));
    EXPECT_EQ(Edge::shared_vertices(s, loop, ab), (std::vector<VertexHandle>{a}));
}

TEST_F(EdgeTest, EdgeLengthIsEuclidean) {
    EdgeHandle e = s.add_edge(v(1, 1, 1), v(4, 5, 13));
    EXPECT_EQ(Edge::length(s, e), 13.0);
    VertexHandle a = v(2);
    EXPECT_EQ(Edge::length(s, s.add_edge(a, a)), 0.0);
}

// The edge is checked with zero, one, two and three faces; only two gives true. Each quad must
// pick up the existing edge ab for the count to grow.
TEST_F(EdgeTest, ManifoldWhenExactlyTwoFacesUseTheEdge) {
    VertexHandle a = v(0), b = v(1), c = v(1, 1), d = v(0, 1), e = v(1, -1), f = v(0, -1);
    EdgeHandle ab = s.add_edge(a, b);
    EXPECT_FALSE(Edge::is_manifold(s, ab));
    quad(a, b, c, d);
    EXPECT_FALSE(Edge::is_manifold(s, ab));
    quad(b, a, f, e);
    EXPECT_TRUE(Edge::is_manifold(s, ab));
    quad(a, b, v(1, 0, 1), v(0, 0, 1));
    EXPECT_FALSE(Edge::is_manifold(s, ab));
    // The index is still valid here, so the refusal has to come from the identifier.
    EXPECT_THROW(Edge::is_manifold(s, EdgeHandle{ab.id + 100, ab.index}), StaleHandleError);
}

TEST_F(EdgeTest, StaleHandlesAreRefusedBeforeAnyAppend) {
    wire({{0, 0, 0}, {1, 0, 0}}, false);
    auto before = s.stats();
    EXPECT_THROW(Edge::adjacent_edges(s, EdgeHandle{1, 42}), StaleHandleError);
    EXPECT_THROW(Edge::intersect_2d(s, EdgeHandle{1, 42}, EdgeHandle{1, 42}, 0.1), StaleHandleError);
    EXPECT_EQ(s.stats(), before);
}

}  // namespace
