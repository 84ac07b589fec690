// Offsets of wires in the XY plane and projection onto a face's plane.
#include <gtest/gtest.h>

#include <cmath>

#include "shape_test_util.h"
#include "shapes/wire_offset.h"
#include "shapes/wire_profiles.h"

using namespace vf;
using namespace vf::test;

namespace {

struct OffsetTest : ::testing::Test {
    TopologyStore s;
    // The qualified name is needed: within the member, a plain polyline would find the member
    // itself and not the shared helper.
    WireHandle polyline(const std::vector<Point3>& pts, bool closed) { return test::polyline(s, pts, closed); }
    WireHandle unit_square() { return test::unit_square(s); }
};

// A positive offset moves to the left of the walk, which is inwards for this counter-clockwise
// square. Each corner moves 0.25 * sqrt(2), about 0.354, along its diagonal; that is 1.41 times
// the offset and so within the limit of 2.
TEST_F(OffsetTest, SquareShrinksInwardsWithMitredCorners) {
    const WireHandle sq = unit_square();
    const Counts before = s.stats();
    const WireHandle in = Wire::by_offset(s, sq, 0.25, 2.0);
    EXPECT_EQ(delta(before, s.stats()), counts(4, 4, 1));
    EXPECT_TRUE(Wire::is_closed(s, in));
    const auto p = wire_points(s, in);
    const Point3 expected[] = {{0.25, 0.25, 0}, {0.75, 0.25, 0}, {0.75, 0.75, 0}, {0.25, 0.75, 0}};
    for (int i = 0; i < 4; ++i) expect_near(p[i], expected[i]);
    // A negative offset grows the square.
    expect_near(wire_points(s, Wire::by_offset(s, sq, -0.25, 2.0))[0], {-0.25, -0.25, 0});
}

TEST_F(OffsetTest, MitreLimitCutsTheCornerDistanceToThePlainOffset) {
    const auto p = wire_points(s, Wire::by_offset(s, unit_square(), 0.25, 1.0));
    // The full mitre needs 1.41 times the offset, more than the limit of 1. The corner then moves
    // just 0.25 along the diagonal, about 0.177 on each axis.
    const double d = 0.25 / std::sqrt(2.0);
    expect_near(p[0], {d, d, 0});
}

// The first edge runs along +x and shifts by +0.5 in y; the second runs along +y and shifts by
// -0.5 in x. The end points have one edge each and take its shift alone, while the corner takes
// both and lands on (1.5, 0.5).
TEST_F(OffsetTest, OpenPolylineMovesItsEndsStraightAndKeepsZ) {
    const WireHandle w = polyline({{0, 0, 7}, {2, 0, 7}, {2, 2, 7}}, false);
    const WireHandle o = Wire::by_offset(s, w, 0.5, 2.0);
    EXPECT_FALSE(Wire::is_closed(s, o));
    const auto p = wire_points(s, o);
    ASSERT_EQ(p.size(), 3u);
    expect_near(p[0], {0, 0.5, 7});
    expect_near(p[1], {1.5, 0.5, 7});
    expect_near(p[2], {1.5, 2, 7});
}

TEST_F(OffsetTest, EdgesWalkedAgainstTheirStoredDirectionOffsetByTheWalk) {
    // A clockwise square first makes the edges; the counter-clockwise walk over
    // the same vertices then reuses every edge backwards.
    VertexHandle v[4];
    const Point3 pts[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int i = 0; i < 4; ++i) v[i] = s.add_vertex(pts[i].x, pts[i].y, pts[i].z);
    Wire::by_vertices(s, {v[0], v[3], v[2], v[1]}, true);
    const WireHandle ccw = Wire::by_vertices(s, {v[0], v[1], v[2], v[3]}, true);
    // Guards the setup: if the edges were not reused backwards, the check below would prove
    // nothing. An offset that followed the stored directions would grow the square and put this
    // corner at (-0.25, -0.25).
    ASSERT_EQ(Wire::orientations(s, ccw), (std::vector<bool>{false, false, false, false}));
    expect_near(wire_points(s, Wire::by_offset(s, ccw, 0.25, 2.0))[0], {0.25, 0.25, 0});
}

TEST_F(OffsetTest, ZeroLengthVerticalAndFoldBackEdgesNeverGiveNaN) {
    // A repeated point, a vertical rise and a 180 degree fold-back.
    const WireHandle w = polyline({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 2}, {2, 0, 2}, {0, 0, 2}}, false);
    const auto p = wire_points(s, Wire::by_offset(s, w, 0.5, 2.0));
    ASSERT_EQ(p.size(), 6u);
    // Zero-length and vertical edges have no direction in XY, and at the fold-back the two
    // sideways directions, +y and -y, cancel. Dividing by either zero length would give NaN.
    expect_finite(p);
    expect_near(p[1], {1, 0.5, 0});  // borrowed from the edge before
    expect_near(p[4], {2, 0.5, 2});  // fold-back: the incoming edge's plain offset
    // A wire with no XY extent at all stays where it is.
    const auto up = wire_points(s, Wire::by_offset(s, polyline({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}, false), 1.0, 2.0));
    expect_finite(up);
    // With vertical edges only there is no neighbour to borrow a direction from, so even an offset
    // of 1 leaves the point in place.
    expect_near(up[2], {0, 0, 2});
    // A closed ring whose first edge is vertical borrows round the ring.
    expect_finite(wire_points(s, Wire::by_offset(s, polyline({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 0}}, true), 0.1, 2.0)));
}

TEST_F(OffsetTest, WireOfOneVertexIsReturnedItself) {
    const VertexHandle a = s.add_vertex(0, 0, 0);
    // A loop edge gives a wire that has an edge but just one distinct vertex. There is no line to
    // shift, so the handle itself is returned and nothing is stored.
    const WireHandle loop = s.add_wire({s.add_edge(a, a)}, {true}, true);
    const Counts before = s.stats();
    EXPECT_EQ(Wire::by_offset(s, loop, 1.0, 2.0), loop);
    EXPECT_EQ(s.stats(), before);
}

TEST_F(OffsetTest, ProjectionAlongTheNormalAndAlongADirection) {
    const FaceHandle roof = s.add_face(polyline({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, true), {});
    const WireHandle src = polyline({{0, 0, 5}, {2, 0, 5}, {2, 2, 5}}, false);
    const Counts before = s.stats();
    // A zero direction selects the face's own normal, so the points drop straight from z = 5 to z
    // = 1.
    const WireHandle down = Wire::project(s, src, roof, {0, 0, 0});
    EXPECT_EQ(delta(before, s.stats()), counts(3, 2, 1));
    EXPECT_FALSE(Wire::is_closed(s, down));
    expect_near(wire_points(s, down)[1], {2, 0, 1});
    const auto slanted = wire_points(s, Wire::project(s, src, roof, {1, 0, -1}));
    // From (0, 0, 5) the direction (1, 0, -1) must fall by 4 to reach the roof, and x gains the
    // same 4. The point lands outside the face's outline: the target is its plane, not its area.
    expect_near(slanted[0], {4, 0, 1});
}

TEST_F(OffsetTest, ProjectionRefusesAParallelDirectionAndShortWiresBeforeAnyRecord) {
    const FaceHandle floor = s.add_face(unit_square(), {});
    const WireHandle src = polyline({{0, 0, 5}, {2, 0, 5}}, false);
    const VertexHandle a = s.add_vertex(0, 0, 0);
    const WireHandle loop = s.add_wire({s.add_edge(a, a)}, {true}, true);
    const Counts before = s.stats();
    EXPECT_THROW(Wire::project(s, src, floor, {1, 0, 0}), KernelError);
    // Not exactly parallel, but from a height of 5 the plane would be met some 5e11 units away, so
    // near-parallel directions are refused too.
    EXPECT_THROW(Wire::project(s, src, floor, {1, 1, 1e-11}), KernelError);
    // The direction is a good one here, so the refusal comes from the wire, which has only one
    // vertex.
    EXPECT_THROW(Wire::project(s, loop, floor, {0, 0, 1}), KernelError);
    EXPECT_THROW(Wire::project(s, src, floor, {std::nan(""), 0, 1}), KernelError);
    EXPECT_THROW(Wire::project(s, src, floor, {0, 0, -INFINITY}), KernelError);
    EXPECT_EQ(s.stats(), before);
}

}  // namespace
