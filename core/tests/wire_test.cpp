// Wires: construction from vertices and edges, reversal, the manifold walk,
// measures and measures along the walk.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "store_fixture.h"
#include "topology/edge.h"
#include "topology/vertex.h"

using namespace vf;
using namespace vf::testing;

namespace {

// Exercises wires from construction through to measures, on small shapes with results worked out
// by hand. The recurring theme is that an edge is shared: a wire may walk it against its stored
// direction, and a flag per edge records that. Tests therefore often add an edge backwards first,
// then check that vertices, angles, ends and distances follow the walk and not the storage. Others
// pin the answers for empty wires and NaN, and compare record counts to show which calls add
// records and which refuse first.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct WireTest : StoreFixture {};

TEST_F(WireTest, ReusedEdgeGetsFalseFlag) {
    VertexHandle a = v(0), b = v(1), c = v(0, 1);
    EdgeHandle ba = s.add_edge(b, a);
    WireHandle w = Wire::by_vertices(s, {a, b, c}, true);
    // The step from a to b finds the stored edge b-a and uses it, so its flag is false; the other
    // two edges are new and run forwards.
    EXPECT_EQ(Wire::edges(s, w)[0], ba);
    EXPECT_EQ(Wire::orientations(s, w), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(Wire::vertices(s, w), (std::vector<VertexHandle>{a, b, c}));
}

TEST_F(WireTest, TwoVertexWireIsOpenWhateverCloseSays) {
    VertexHandle a = v(0), b = v(1);
    WireHandle w = Wire::by_vertices(s, {a, b}, true);
    EXPECT_FALSE(Wire::is_closed(s, w));
    // A closing edge from b to a would join the same two vertices again, so the wire keeps one
    // edge and stays open.
    EXPECT_EQ(Wire::edges(s, w).size(), 1u);
    EXPECT_EQ(Wire::vertices(s, w), (std::vector<VertexHandle>{a, b}));
}

TEST_F(WireTest, TooFewVerticesRefusedWithoutRecords) {
    VertexHandle a = v(0);
    EXPECT_THROW(Wire::by_vertices(s, {a}, true), KernelError);
    EXPECT_THROW(Wire::by_vertices(s, {}, false), KernelError);
    // Entry 1 counts edges and entry 2 wires. Entry 0 is left out because vertex a was added by
    // the test itself.
    auto stats = s.stats();
    EXPECT_EQ(stats[1], 0u);
    EXPECT_EQ(stats[2], 0u);
}

TEST_F(WireTest, WireByEdgesWorksOutFlagsAndClosure) {
    VertexHandle a = v(0), b = v(1), c = v(0, 1);
    EdgeHandle ab = s.add_edge(a, b), cb = s.add_edge(c, b), ca = s.add_edge(c, a);
    WireHandle w = Wire::by_edges(s, {ab, cb, ca});
    // The walk is a, b, c, a. The second edge is stored from c to b and so is taken backwards,
    // while c to a runs forwards.
    EXPECT_EQ(Wire::orientations(s, w), (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(Wire::is_closed(s, w));
    EdgeHandle bc = cb;
    // This is still the edge stored from c to b; the chain goes a, b, c and never returns to a, so
    // it is open.
    WireHandle open = Wire::by_edges(s, {ab, bc});
    EXPECT_FALSE(Wire::is_closed(s, open));
    WireHandle empty = Wire::by_edges(s, {});
    EXPECT_TRUE(Wire::vertices(s, empty).empty());
    EXPECT_FALSE(Wire::is_closed(s, empty));
    WireHandle single = Wire::by_edges(s, {ab});
    // A lone edge has no neighbour to settle its direction and reads as forwards.
    EXPECT_EQ(Wire::orientations(s, single), (std::vector<bool>{true}));
}

TEST_F(WireTest, ReverseKeepsEdgesAndNegatesFlags) {
    VertexHandle a = v(0), b = v(1), c = v(0, 1);
    WireHandle w = Wire::by_vertices(s, {a, b, c}, true);
    std::size_t edges_before = s.stats()[1];
    WireHandle r = Wire::reverse(s, w);
    std::vector<EdgeHandle> fwd = Wire::edges(s, w), back = Wire::edges(s, r);
    // The order is reversed as well as the flags; negating flags alone would leave edges that do
    // not join end to end.
    EXPECT_EQ(back, (std::vector<EdgeHandle>{fwd[2], fwd[1], fwd[0]}));
    EXPECT_EQ(Wire::orientations(s, r), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(Wire::is_closed(s, r));
    EXPECT_EQ(s.stats()[1], edges_before);
    // Both wires use the same edge record, so the edge lists both as parents, in the order they
    // were made.
    EXPECT_EQ(Edge::wires(s, fwd[0]), (std::vector<WireHandle>{w, r}));
    // The reversed walk takes c-a backwards first, so it still starts at a and then visits c and
    // b.
    EXPECT_EQ(Wire::vertices(s, r), (std::vector<VertexHandle>{a, c, b}));
}

TEST_F(WireTest, OpenWireVerticesFollowFlags) {
    VertexHandle a = v(0), b = v(1);
    EdgeHandle ab = s.add_edge(a, b);
    // add_wire stores the flags as given, so a false flag on the only edge makes the walk start at
    // b.
    WireHandle w = s.add_wire({ab}, {false}, false);
    EXPECT_EQ(Wire::vertices(s, w), (std::vector<VertexHandle>{b, a}));
    // A missing flag reads as true.
    VertexHandle c = v(2);
    EdgeHandle bc = s.add_edge(b, c);
    WireHandle short_flags = s.add_wire({ab, bc}, {true}, false);
    EXPECT_EQ(Wire::vertices(s, short_flags), (std::vector<VertexHandle>{a, b, c}));
}

TEST_F(WireTest, ManifoldFollowsTheWalkNotTheStoredDirections) {
    VertexHandle a = v(0), b = v(1), c = v(1, 1), d = v(0, 1);
    s.add_edge(b, a);  // the square below reuses this side backwards
    WireHandle square = Wire::by_vertices(s, {a, b, c, d}, true);
    // Without the reuse the checks below would pass without testing a backwards side, so this must
    // hold first.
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

TEST_F(WireTest, WireNormalAreaAndCentreFollowTheRingDirection) {
    WireHandle ccw = wire(kSquare2);
    expect_point(Wire::normal(s, ccw), {0, 0, 1});
    EXPECT_EQ(Wire::area(s, ccw), 4.0);
    expect_point(Wire::center_of_mass(s, ccw), {1, 1, 0});

    // The same corners in the opposite order flip the normal, but the area stays positive.
    WireHandle cw = wire({kSquare2.rbegin(), kSquare2.rend()});
    expect_point(Wire::normal(s, cw), {0, 0, -1});
    EXPECT_EQ(Wire::area(s, cw), 4.0);
}

// The centre is the mean of the three vertices: x is (0 + 1 + 1) / 3 and y is (0 + 0 + 1) / 3.
TEST_F(WireTest, OpenWireHasNormalButNoArea) {
    WireHandle open = wire({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false);
    expect_point(Wire::normal(s, open), {0, 0, 1});
    EXPECT_EQ(Wire::area(s, open), 0.0);
    // -0.0 would pass the comparison above, so the sign is checked separately.
    EXPECT_FALSE(std::signbit(Wire::area(s, open)));
    // The far end of an open wire counts in its centre.
    expect_point(Wire::center_of_mass(s, open), {2.0 / 3.0, 1.0 / 3.0, 0});
}

TEST_F(WireTest, WireBoundingBoxSkipsNaNAndEmptyIsZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    WireHandle w = Wire::by_vertices(s, {v(1, 5, -2), v(nan, -1, 0), v(3, 2, 4)}, false);
    // The second vertex has no usable x but still gives the lowest y, -1; x spans only 1 to 3.
    EXPECT_EQ(Wire::bounding_box(s, w), (BoundingBox{1, -1, -2, 3, 5, 4}));
    EXPECT_EQ(Wire::bounding_box(s, Wire::by_edges(s, {})), (BoundingBox{0, 0, 0, 0, 0, 0}));
}

struct AngleCase {
    const char* name;
    std::vector<Point3> points;
    bool closed;
    // Degrees, one per joint in walk order: a closed wire has as many as it has edges, and a
    // single open edge has none.
    std::vector<double> interior;
};

class Angles : public WireTest, public ::testing::WithParamInterface<AngleCase> {};

TEST_P(Angles, InteriorAndExteriorPerJoint) {
    const AngleCase& c = GetParam();
    WireHandle w = wire(c.points, c.closed);
    std::vector<double> in = Wire::interior_angles(s, w), out = Wire::exterior_angles(s, w);
    // Both sizes must match before the loop indexes the two lists.
    ASSERT_EQ(in.size(), c.interior.size());
    ASSERT_EQ(out.size(), c.interior.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        EXPECT_NEAR(in[i], c.interior[i], 1e-9) << i;
        // The exterior angle is what is left of 180: a straight joint of 180 gives 0, and a full
        // fold back of 0 gives 180.
        EXPECT_NEAR(out[i], 180.0 - c.interior[i], 1e-9) << i;
    }
}

// The triangle's 90 comes first, which fixes the order: a closed wire's list starts at its first
// vertex, not at the end of its first edge.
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
TEST_F(WireTest, WalksTakeReusedEdgesInTheirWalkedDirection) {
    // This local v hides the fixture's v() helper for the rest of the test.
    std::vector<VertexHandle> v = vertices_at(s, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    s.add_edge(v[1], v[0]);  // the first edge of the triangle now runs backwards
    WireHandle tri = Wire::by_vertices(s, v, true);
    ASSERT_EQ(Wire::orientations(s, tri), (std::vector<bool>{false, true, true}));
    std::vector<double> in = Wire::interior_angles(s, tri);
    ASSERT_EQ(in.size(), 3u);
    // The same angles in the same order as the Triangle case, although the first edge is stored
    // backwards.
    EXPECT_NEAR(in[0], 90, 1e-9);
    EXPECT_NEAR(in[1], 45, 1e-9);
    EXPECT_NEAR(in[2], 45, 1e-9);
    EXPECT_EQ(Wire::start_vertex(s, tri), v[0]);
    // A closed walk ends where it began, so both ends are v[0].
    EXPECT_EQ(Wire::end_vertex(s, tri), v[0]);

    WireHandle open = Wire::by_vertices(s, v, false);
    // The open wire runs v[0], v[1], v[2]; reversed it starts at v[2], and its last edge is the
    // one stored from v[1] to v[0].
    WireHandle back = Wire::reverse(s, open);
    EXPECT_EQ(Wire::start_vertex(s, back), v[2]);
    EXPECT_EQ(Wire::end_vertex(s, back), v[0]);
    // u = 0 is the walk's start, and distance runs along the walk.
    VertexHandle at0 = Wire::vertex_by_parameter(s, back, 0.0);
    EXPECT_EQ(Vertex::point(s, at0), (Point3{0, 1, 0}));
    Point3 at1 = Vertex::point(s, Wire::vertex_by_parameter(s, back, 1.0));
    EXPECT_NEAR(at1.x, 0, 1e-15);
    EXPECT_NEAR(at1.y, 0, 1e-15);
}

TEST_F(WireTest, LengthAndEmptyWire) {
    // Closing the path adds the hypotenuse: 3 + 4 + 5.
    EXPECT_DOUBLE_EQ(Wire::length(s, wire({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, true)), 12.0);
    WireHandle empty = Wire::by_edges(s, {});
    EXPECT_EQ(Wire::length(s, empty), 0.0);
    // Like the shell's area, the length of nothing is -0.0, so the sign needs its own check.
    EXPECT_TRUE(std::signbit(Wire::length(s, empty)));
    EXPECT_FALSE(Wire::start_vertex(s, empty).has_value());
    EXPECT_FALSE(Wire::end_vertex(s, empty).has_value());
    EXPECT_TRUE(Wire::interior_angles(s, empty).empty());
    // With no edges to walk, a vertex is still made, at the default point.
    VertexHandle made = Wire::vertex_by_parameter(s, empty, 0.5);
    EXPECT_EQ(Vertex::point(s, made), (Point3{}));
}

TEST_F(WireTest, VertexByParameterWalksByLength) {
    WireHandle w = wire({{0, 0, 0}, {1, 0, 0}, {1, 3, 0}}, false);
    const std::size_t vertices_before = s.stats()[0];
    // The length is 1 + 3, so 0.5 means a distance of 2: the first edge uses up 1 and the
    // remaining 1 is measured along the second.
    EXPECT_EQ(Vertex::point(s, Wire::vertex_by_parameter(s, w, 0.5)), (Point3{1, 1, 0}));
    // Parameters outside 0 to 1 are clamped to the wire's ends.
    EXPECT_EQ(Vertex::point(s, Wire::vertex_by_parameter(s, w, -1)), (Point3{0, 0, 0}));
    EXPECT_EQ(Vertex::point(s, Wire::vertex_by_parameter(s, w, 2)), (Point3{1, 3, 0}));
    // The three calls added a vertex apiece, even the two that landed on an existing end.
    EXPECT_EQ(s.stats()[0], vertices_before + 3);
    // A NaN parameter reaches no edge: the wire's existing end comes back.
    EXPECT_EQ(Wire::vertex_by_parameter(s, w, kNaN), Wire::end_vertex(s, w));
    EXPECT_EQ(s.stats()[0], vertices_before + 3);
}

TEST_F(WireTest, Planarity) {
    // Three points lie in a plane wherever they are.
    EXPECT_TRUE(Wire::is_planar(s, wire({{0, 0, 0}, {1, 0, 5}, {0, 7, 1}}, true)));
    EXPECT_TRUE(Wire::is_planar(s, wire({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true)));
    // Collinear first three vertices decide alone, whatever the fourth does.
    EXPECT_TRUE(Wire::is_planar(s, wire({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 100}}, true)));
    // The tolerance at this size lies between the two heights: 1e-9 off the plane is refused and
    // 1e-11 is accepted.
    EXPECT_FALSE(Wire::is_planar(s, wire({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1e-9}}, true)));
    EXPECT_TRUE(Wire::is_planar(s, wire({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1e-11}}, true)));
}

// Far from the origin the moved coordinates are off by up to half a unit in
// their last place (about 7e-9 at 1e8): a planar wire stays planar, one whose
// corner lies 1e-4 off the plane does not, and three first points on a line
// still decide alone.
class FarPlanarity : public WireTest, public ::testing::WithParamInterface<double> {
protected:
    WireHandle far_wire(std::vector<Point3> points) { return wire(moved(std::move(points), far_offset(GetParam()))); }
};

TEST_P(FarPlanarity, AsAtTheOrigin) {
    EXPECT_TRUE(Wire::is_planar(s, far_wire({tilted(0, 0), tilted(0.3, 0), tilted(0.3, 0.7), tilted(0, 0.7)})));
    EXPECT_TRUE(Wire::is_planar(s, far_wire({tilted(0, 0), tilted(0.9, 0.1), tilted(0.3, 0.8), tilted(0.05, 0.4),
                                             tilted(-0.2, 0.3)})));
    Point3 lifted = tilted(0, 0.7);
    lifted.z += 1e-4;
    EXPECT_FALSE(Wire::is_planar(s, far_wire({tilted(0, 0), tilted(0.3, 0), tilted(0.3, 0.7), lifted})));
    // The second and third points are (0.3, 0.4, -0.2) and 2.5 times that from the first, so they
    // are on one line apart from rounding, and the distant fourth point does not matter.
    EXPECT_TRUE(Wire::is_planar(s, far_wire({{0.1, 0.2, 0.3}, {0.4, 0.6, 0.1}, {0.85, 1.2, -0.2}, {0, 1, 100}})));
}

// Offset 0 runs the same shapes unmoved, as the baseline for the larger offsets.
INSTANTIATE_TEST_SUITE_P(Offsets, FarPlanarity, ::testing::Values(0.0, 1e4, 1e6, 1e8));

TEST_F(WireTest, StaleHandlesAreRefusedBeforeAnyAppend) {
    WireHandle w = wire({{0, 0, 0}, {1, 0, 0}}, false);
    auto before = s.stats();
    // The index names a real slot but the identifier does not match it. This call normally adds a
    // vertex, so the count check below matters here.
    EXPECT_THROW(Wire::vertex_by_parameter(s, WireHandle{w.id + 99, w.index}, 0.5), StaleHandleError);
    // Here the identifier is right and the index is out of range, since the store has only one
    // wire.
    EXPECT_THROW(Wire::interior_angles(s, WireHandle{w.id, 7}), StaleHandleError);
    EXPECT_EQ(s.stats(), before);
}

TEST_F(WireTest, StaleHandleIsRefusedByTheArea) {
    FaceHandle f = polygon(s, kSquare2);
    // Pairs a face's identifier with index 0: a slot that exists is not enough, the identifier
    // there must match too.
    EXPECT_THROW(Wire::area(s, WireHandle{f.id, 0}), StaleHandleError);
}

}  // namespace
