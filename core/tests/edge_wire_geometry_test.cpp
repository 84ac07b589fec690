// Edge tests and constructions, and measures along a wire's walk.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "builders.h"
#include "topology/edge.h"
#include "topology/vertex.h"

using namespace vf;
using namespace vf::testing;

namespace {

// Checks edge geometry, vertex adjacency and the measures taken along a wire: angles, length,
// points by parameter and planarity. Points become vertices, then edges or wires in the fixture's
// store, and the `Edge`, `Wire` and `Vertex` functions read them through handles. A wire may reuse
// an edge stored in the opposite direction, so the expected values follow the wire's orientation
// flags, not the stored ends. Some queries append vertices, which is why several tests compare
// `s.stats()` before and after.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// gtest builds a new fixture for each test, so every test starts with its own store and indices do
// not carry over between tests.
struct GeometryTest : ::testing::Test {
    TopologyStore s;
    // The two add_vertex calls are function arguments, whose evaluation order C++ leaves open. The
    // edge still runs from a to b, but a test must not rely on which vertex gets the lower index.
    EdgeHandle edge(Point3 a, Point3 b) { return s.add_edge(s.add_vertex(a.x, a.y, a.z), s.add_vertex(b.x, b.y, b.z)); }
    WireHandle wire(const std::vector<Point3>& points, bool closed) {
        return Wire::by_vertices(s, vertices_at(s, points), closed);
    }
};

// ---- edges --------------------------------------------------------------

TEST_F(GeometryTest, Intersect2dInterpolatesZAlongTheFirstEdge) {
    EdgeHandle a = edge({0, 0, 0}, {2, 2, 2});
    // Both edges are at parameter 0.5 where they cross, at x = y = 1. The z of 1 comes from the
    // first edge; the second is flat at 0.
    std::optional<Point3> hit = Edge::intersect_2d(s, a, edge({0, 2, 0}, {2, 0, 0}), 1e-4);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(*hit, (Point3{1, 1, 1}));
    // The second edge stops short of the first: its parameter exceeds 1 + tolerance.
    EXPECT_FALSE(Edge::intersect_2d(s, a, edge({0, 2, 0}, {0.9, 1.1, 0}), 1e-4).has_value());
    // Same slope in x and y, shifted by one: parallel edges give no hit.
    EXPECT_FALSE(Edge::intersect_2d(s, a, edge({1, 0, 0}, {3, 2, 0}), 1e-4).has_value());
    // Touching end to end counts, within the slack.
    EXPECT_TRUE(Edge::intersect_2d(s, a, edge({2, 2, 0}, {3, 0, 0}), 1e-4).has_value());
    EXPECT_FALSE(Edge::intersect_2d(s, a, edge({kNaN, 2, 0}, {2, 0, 0}), 1e-4).has_value());
}

TEST_F(GeometryTest, ClosestPointClampsToTheSegment) {
    EdgeHandle e = edge({0, 0, 0}, {10, 0, 0});
    EXPECT_EQ(Edge::closest_point(s, e, {-5, 3, 0}), (Point3{0, 0, 0}));
    EXPECT_EQ(Edge::closest_point(s, e, {15, 3, 0}), (Point3{10, 0, 0}));
    // Only the x offset counts along this edge: 4 / 10 = 0.4 of its length, so y and z of the
    // query drop out.
    EXPECT_EQ(Edge::closest_point(s, e, {4, 3, 7}), (Point3{4, 0, 0}));
    EXPECT_EQ(Edge::closest_point(s, edge({1, 1, 1}, {1, 1, 1}), {4, 3, 7}), (Point3{1, 1, 1}));
    // A NaN has to pass through the clamp and show in the result.
    EXPECT_TRUE(std::isnan(Edge::closest_point(s, e, {kNaN, 0, 0}).x));
}

TEST_F(GeometryTest, AdjacentEdgesStartVertexFirstWithoutRepeats) {
    WireHandle chain = wire({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, false);
    std::vector<EdgeHandle> ce = Wire::edges(s, chain);
    // The queried edge is left out of its own list; the neighbour at its start comes before the
    // one at its end.
    EXPECT_EQ(Edge::adjacent_edges(s, ce[1]), (std::vector<EdgeHandle>{ce[0], ce[2]}));

    WireHandle triangle = wire({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true);
    std::vector<EdgeHandle> te = Wire::edges(s, triangle);
    EXPECT_EQ(Edge::adjacent_edges(s, te[0]), (std::vector<EdgeHandle>{te[2], te[1]}));

    // A second edge between the same two vertices is joined at both ends: listed once.
    auto [a, b] = Edge::vertices(s, te[0]);
    EdgeHandle twin = s.add_edge_no_share(a, b);
    std::vector<EdgeHandle> around = Edge::adjacent_edges(s, te[0]);
    EXPECT_EQ(std::count(around.begin(), around.end(), twin), 1);
}

TEST_F(GeometryTest, EdgeByOriginDirectionLengthMakesTwoNewVertices) {
    auto before = s.stats();
    EdgeHandle e = Edge::by_origin_direction_length(s, {1, 2, 3}, {0, 0, 10}, 2);
    EXPECT_EQ(Edge::start_point(s, e), (Point3{1, 2, 3}));
    // Length 2 along the unit direction (0, 0, 1) moves z from 3 to 5; the size of the given
    // direction has no effect.
    EXPECT_EQ(Edge::end_point(s, e), (Point3{1, 2, 5}));
    EXPECT_EQ(s.stats()[0], before[0] + 2);
    EXPECT_EQ(s.stats()[1], before[1] + 1);

    EdgeHandle flat = Edge::by_origin_direction_length(s, {1, 2, 3}, {0, 0, 0}, 2);
    EXPECT_EQ(Edge::end_point(s, flat), (Point3{1, 2, 3}));
    // The ends coincide in position but not in identity, so a zero direction still costs two
    // vertices.
    EXPECT_NE(Edge::start_vertex(s, flat), Edge::end_vertex(s, flat));
}

// One entry per edge at the vertex, in the order the edges were added. Nothing is merged, unlike
// adjacent_edges: the second edge to v[1] lists it again, and the loop adds v[0] itself once.
TEST_F(GeometryTest, AdjacentVerticesFollowTheVertexEdgeList) {
    std::vector<VertexHandle> v = vertices_at(s, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    Wire::by_vertices(s, v, true);
    EXPECT_EQ(Vertex::adjacent_vertices(s, v[0]), (std::vector<VertexHandle>{v[1], v[3]}));
    s.add_edge_no_share(v[0], v[1]);
    s.add_edge_no_share(v[0], v[0]);
    EXPECT_EQ(Vertex::adjacent_vertices(s, v[0]), (std::vector<VertexHandle>{v[1], v[3], v[1], v[0]}));
}

// ---- wires --------------------------------------------------------------

struct AngleCase {
    // Becomes the test name's suffix, so gtest needs it unique and free of spaces and punctuation.
    const char* name;
    std::vector<Point3> points;
    bool closed;
    // Degrees, one per joint in walk order. A closed wire begins with the joint at its first
    // vertex, as the triangle's 90, 45, 45 shows; an open wire begins at its second vertex.
    std::vector<double> interior;
};

class Angles : public GeometryTest, public ::testing::WithParamInterface<AngleCase> {};

TEST_P(Angles, InteriorAndExteriorPerJoint) {
    const AngleCase& c = GetParam();
    WireHandle w = wire(c.points, c.closed);
    std::vector<double> in = Wire::interior_angles(s, w), out = Wire::exterior_angles(s, w);
    // The sizes must match before the loop indexes all three lists together.
    ASSERT_EQ(in.size(), c.interior.size());
    ASSERT_EQ(out.size(), c.interior.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        EXPECT_NEAR(in[i], c.interior[i], 1e-9) << i;
        // Exterior is 180 minus interior, so a straight joint gives 0 and a full reversal gives
        // 180.
        EXPECT_NEAR(out[i], 180.0 - c.interior[i], 1e-9) << i;
    }
}

// The cases cover the limits of the angle range: a straight joint is 180, a walk that turns back
// on itself is 0, and a single open edge has no joint at all.
INSTANTIATE_TEST_SUITE_P(
    Wires, Angles,
    ::testing::Values(AngleCase{"Square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true, {90, 90, 90, 90}},
                      AngleCase{"Triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true, {90, 45, 45}},
                      // An open wire has one joint fewer than edges.
                      AngleCase{"OpenRightTurn", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false, {90}},
                      AngleCase{"OpenStraight", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}}, false, {180, 90}},
                      // The concave corner of an L reports 360 minus its 270 degrees.
                      AngleCase{"L",
                                {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}},
                                true,
                                {90, 90, 90, 90, 90, 90}},
                      AngleCase{"Reversal", {{0, 0, 0}, {1, 0, 0}, {0, 0, 0.0}}, false, {0}},
                      AngleCase{"SingleEdge", {{0, 0, 0}, {1, 0, 0}}, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A face that walks a shared edge backwards: every walk takes the edge in its
// walked direction, so the wire reports its own corners and ends.
TEST_F(GeometryTest, WalksTakeReusedEdgesInTheirWalkedDirection) {
    std::vector<VertexHandle> v = vertices_at(s, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    s.add_edge(v[1], v[0]);  // the first edge of the triangle now runs backwards
    WireHandle tri = Wire::by_vertices(s, v, true);
    // Confirms that the wire picked up the backward edge; without that the checks below would not
    // exercise the orientation flags.
    ASSERT_EQ(Wire::orientations(s, tri), (std::vector<bool>{false, true, true}));
    std::vector<double> in = Wire::interior_angles(s, tri);
    ASSERT_EQ(in.size(), 3u);
    EXPECT_NEAR(in[0], 90, 1e-9);
    // Using the stored direction of the first edge would turn this 45 into 135.
    EXPECT_NEAR(in[1], 45, 1e-9);
    EXPECT_NEAR(in[2], 45, 1e-9);
    // The first edge is stored as starting at v[1], so the flag must be applied to find the walk's
    // start.
    EXPECT_EQ(Wire::start_vertex(s, tri), v[0]);
    EXPECT_EQ(Wire::end_vertex(s, tri), v[0]);

    WireHandle open = Wire::by_vertices(s, v, false);
    WireHandle back = Wire::reverse(s, open);
    EXPECT_EQ(Wire::start_vertex(s, back), v[2]);
    EXPECT_EQ(Wire::end_vertex(s, back), v[0]);
    // u = 0 is the walk's start, and distance runs along the walk.
    VertexHandle at0 = Wire::vertex_by_parameter(s, back, 0.0);
    EXPECT_EQ(Vertex::point(s, at0), (Point3{0, 1, 0}));
    Point3 at1 = Vertex::point(s, Wire::vertex_by_parameter(s, back, 1.0));
    // The walk is 1 + sqrt(2) long, which doubles cannot hold exactly, so the end is compared with
    // a small slack.
    EXPECT_NEAR(at1.x, 0, 1e-15);
    EXPECT_NEAR(at1.y, 0, 1e-15);
}

TEST_F(GeometryTest, LengthAndEmptyWire) {
    // The closing edge counts: 3 + 4 + 5 = 12.
    EXPECT_DOUBLE_EQ(Wire::length(s, wire({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, true)), 12.0);
    WireHandle empty = Wire::by_edges(s, {});
    EXPECT_EQ(Wire::length(s, empty), 0.0);
    // The length of an empty wire is negative zero. The comparison above cannot tell it from
    // positive zero, so the sign is tested separately.
    EXPECT_TRUE(std::signbit(Wire::length(s, empty)));
    EXPECT_FALSE(Wire::start_vertex(s, empty).has_value());
    EXPECT_FALSE(Wire::end_vertex(s, empty).has_value());
    EXPECT_TRUE(Wire::interior_angles(s, empty).empty());
    // With no edges to walk, the call still yields a vertex, placed at the default point.
    VertexHandle made = Wire::vertex_by_parameter(s, empty, 0.5);
    EXPECT_EQ(Vertex::point(s, made), (Point3{}));
}

TEST_F(GeometryTest, VertexByParameterWalksByLength) {
    WireHandle w = wire({{0, 0, 0}, {1, 0, 0}, {1, 3, 0}}, false);
    // Taken after the wire is built, so only vertices made by the parameter queries are counted.
    const std::size_t vertices_before = s.stats()[0];
    // The wire is 1 + 3 = 4 long, so 0.5 means distance 2: past the first edge and 1 into the
    // second. Parameters outside 0 to 1 are clamped to the ends.
    EXPECT_EQ(Vertex::point(s, Wire::vertex_by_parameter(s, w, 0.5)), (Point3{1, 1, 0}));
    EXPECT_EQ(Vertex::point(s, Wire::vertex_by_parameter(s, w, -1)), (Point3{0, 0, 0}));
    EXPECT_EQ(Vertex::point(s, Wire::vertex_by_parameter(s, w, 2)), (Point3{1, 3, 0}));
    // Each call appended a vertex, even the two clamped ones that landed on existing corners.
    EXPECT_EQ(s.stats()[0], vertices_before + 3);
    // A NaN parameter reaches no edge: the wire's existing end comes back.
    EXPECT_EQ(Wire::vertex_by_parameter(s, w, kNaN), Wire::end_vertex(s, w));
    EXPECT_EQ(s.stats()[0], vertices_before + 3);
}

TEST_F(GeometryTest, Planarity) {
    // Three points always lie in one plane, whatever their heights.
    EXPECT_TRUE(Wire::is_planar(s, wire({{0, 0, 0}, {1, 0, 5}, {0, 7, 1}}, true)));
    EXPECT_TRUE(Wire::is_planar(s, wire({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true)));
    // Collinear first three vertices decide alone, whatever the fourth does.
    EXPECT_TRUE(Wire::is_planar(s, wire({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 100}}, true)));
    // The slack for this unit square lies between 1e-11 and 1e-9.
    EXPECT_FALSE(Wire::is_planar(s, wire({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1e-9}}, true)));
    EXPECT_TRUE(Wire::is_planar(s, wire({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1e-11}}, true)));
}

TEST_F(GeometryTest, StaleHandlesAreRefusedBeforeAnyAppend) {
    WireHandle w = wire({{0, 0, 0}, {1, 0, 0}}, false);
    auto before = s.stats();
    // A right index with a wrong identifier is refused, and so is a right identifier with an index
    // past the table. vertex_by_parameter normally appends a vertex, so the handle check has to
    // come before that for the counts to stay equal.
    EXPECT_THROW(Wire::vertex_by_parameter(s, WireHandle{w.id + 99, w.index}, 0.5), StaleHandleError);
    EXPECT_THROW(Wire::interior_angles(s, WireHandle{w.id, 7}), StaleHandleError);
    EXPECT_THROW(Edge::adjacent_edges(s, EdgeHandle{1, 42}), StaleHandleError);
    EXPECT_THROW(Edge::intersect_2d(s, EdgeHandle{1, 42}, EdgeHandle{1, 42}, 0.1), StaleHandleError);
    EXPECT_EQ(s.stats(), before);
}

}  // namespace
