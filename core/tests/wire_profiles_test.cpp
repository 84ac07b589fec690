// Polygon and curved profiles: corner coordinates and their order, record
// counts, count clamping and the count limit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include "shape_test_util.h"
#include "topology/edge.h"
#include "shapes/shape_build.h"
#include "shapes/wire_profiles.h"

using namespace vf;
using namespace vf::test;

namespace {

// Builds closed polygon and curved wires in fresh stores and compares them with hand-worked
// values. The polygon table pairs a builder with its expected corners, and one parameterised test
// runs the rows through the same checks of records, coordinates, flags and closure. Separate tests
// pin edge cases such as signed zeros, zero widths and NaN. The curved tests check how low counts
// are raised, where a walk starts and which way it turns. The last test asks for counts past the
// limit and expects the store to stay empty.
struct PolygonCase {
    const char* name;
    std::function<WireHandle(TopologyStore&, const Point3&)> build;
    std::vector<std::pair<double, double>> corners;  // offsets from the origin, in wire order
};

class PolygonProfiles : public ::testing::TestWithParam<PolygonCase> {};

TEST_P(PolygonProfiles, CornersInOrderAtOriginHeightAsFreshClosedWire) {
    const PolygonCase& c = GetParam();
    TopologyStore s;
    const Point3 origin{2.0, 3.0, 5.0};
    // Sits exactly on the first corner of the profiles that start at offset (0, 0), so a builder
    // that looked up vertices by position would pick it up. It is added before the snapshot and so
    // stays out of the delta.
    const VertexHandle unrelated = s.add_vertex(2.0, 3.0, 5.0);  // never reused
    const Counts before = s.stats();
    const WireHandle w = c.build(s, origin);
    const std::size_t n = c.corners.size();
    // The counts are vertices, edges and wires: a rectangle adds 4, 4 and 1.
    EXPECT_EQ(delta(before, s.stats()), counts(n, n, 1));
    const std::vector<VertexHandle> vs = Wire::vertices(s, w);
    // Stops here on a mismatch, because the loop indexes vs up to n.
    ASSERT_EQ(vs.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_FALSE(vs[i] == unrelated);
        // Exact equality is possible because the offsets are all multiples of 0.25, which doubles
        // hold without rounding. For the trapezoid, corner 0 is (2 + 0.5, 3 + 0, 5).
        EXPECT_EQ(Vertex::point(s, vs[i]), (Point3{2.0 + c.corners[i].first, 3.0 + c.corners[i].second, 5.0}))
            << "corner " << i;
    }
    EXPECT_TRUE(Wire::is_closed(s, w));
    // The store held no edges beforehand, so none can be reused backwards and the flags must all
    // be true.
    EXPECT_EQ(Wire::orientations(s, w), std::vector<bool>(n, true));
    // The closing edge runs from the last corner back to the first.
    const EdgeHandle closing = Wire::edges(s, w).back();
    EXPECT_EQ(Edge::start_vertex(s, closing), vs.back());
    EXPECT_EQ(Edge::end_vertex(s, closing), vs.front());
}

// Sizes chosen so that every offset is distinct: width 4, length 6, a 1, b 0.5, c 2.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PolygonProfiles,
    ::testing::Values(
        PolygonCase{"rectangle", [](TopologyStore& s, const Point3& o) { return Wire::rectangle(s, o, 4, 6); },
                    {{0, 0}, {4, 0}, {4, 6}, {0, 6}}},
        PolygonCase{"trapezoid",
                    [](TopologyStore& s, const Point3& o) { return Wire::trapezoid(s, o, 4, 2, 0.5, 1, 6); },
                    {{0.5, 0}, {4.5, 0}, {3, 6}, {1, 6}}},
        PolygonCase{"l_shape", [](TopologyStore& s, const Point3& o) { return Wire::l_shape(s, o, 4, 6, 1, 0.5); },
                    {{0, 0}, {1, 0}, {1, 5.5}, {4, 5.5}, {4, 6}, {0, 6}}},
        PolygonCase{"t_shape", [](TopologyStore& s, const Point3& o) { return Wire::t_shape(s, o, 4, 6, 1, 0.5); },
                    {{1.5, 0}, {2.5, 0}, {2.5, 5.5}, {4, 5.5}, {4, 6}, {0, 6}, {0, 5.5}, {1.5, 5.5}}},
        PolygonCase{"c_shape", [](TopologyStore& s, const Point3& o) { return Wire::c_shape(s, o, 4, 6, 1, 2); },
                    {{0, 0}, {4, 0}, {4, 2}, {1, 2}, {1, 4}, {4, 4}, {4, 6}, {0, 6}}},
        PolygonCase{"i_shape",
                    [](TopologyStore& s, const Point3& o) { return Wire::i_shape(s, o, 4, 6, 1, 0.5, 2); },
                    {{0, 0}, {4, 0}, {4, 0.5}, {2.5, 0.5}, {2.5, 4}, {4, 4}, {4, 6}, {0, 6}, {0, 4}, {1.5, 4},
                     {1.5, 0.5}, {0, 0.5}}},
        PolygonCase{"cross_shape",
                    [](TopologyStore& s, const Point3& o) { return Wire::cross_shape(s, o, 4, 6, 1, 0.5); },
                    {{1.5, 0}, {2.5, 0}, {2.5, 2.75}, {4, 2.75}, {4, 3.25}, {2.5, 3.25}, {2.5, 6}, {1.5, 6},
                     {1.5, 3.25}, {0, 3.25}, {0, 2.75}, {1.5, 2.75}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Since -0.0 == 0.0, comparing points cannot tell the two apart; signbit can. The sign shows
// whether a corner is the origin itself or the origin with an offset added.
TEST(PolygonProfileRules, FirstCornerKeepsNegativeZeroOnlyWhereItIsTheOrigin) {
    TopologyStore s;
    const Point3 o{-0.0, -0.0, -0.0};
    const Point3 rect = Vertex::point(s, Wire::vertices(s, Wire::rectangle(s, o, 1, 1))[0]);
    EXPECT_TRUE(std::signbit(rect.x) && std::signbit(rect.y) && std::signbit(rect.z));
    const Point3 second = Vertex::point(s, Wire::vertices(s, Wire::rectangle(s, o, 0, 1))[1]);
    EXPECT_FALSE(std::signbit(second.y) || std::signbit(second.z));  // -0 + 0 is +0
    // The trapezoid's first corner has its own x offset, here 0, and -0.0 + 0 gives +0.0.
    const Point3 trap = Vertex::point(s, Wire::vertices(s, Wire::trapezoid(s, o, 1, 1, 0, 0, 1))[0]);
    EXPECT_FALSE(std::signbit(trap.x));
}

TEST(PolygonProfileRules, PlacementCentresTheRectangleOrStandsOnItsCorner) {
    TopologyStore s;
    const Point3 o{2, 3, 5};
    EXPECT_EQ(wire_points(s, Wire::rectangle(s, o, 4, 6, Placement::LowerLeft)),
              wire_points(s, Wire::rectangle(s, o, 4, 6)));
    // Half of 4 by 6 is taken off the origin: (2 - 2, 3 - 3) gives (0, 0), while z stays 5.
    EXPECT_EQ(wire_points(s, Wire::rectangle(s, o, 4, 6, Placement::Center)),
              (std::vector<Point3>{{0, 0, 5}, {4, 0, 5}, {4, 6, 5}, {0, 6, 5}}));
    // The centred corner becomes the origin of the plain rectangle: -0.0 survives there.
    const Point3 first = wire_points(s, Wire::rectangle(s, {-0.0, 1, 0}, 0, 2, Placement::Center))[0];
    // Width 0 makes the shift 0, and -0.0 - 0 is still -0.0. In y, 1 - 2/2 gives 0.
    EXPECT_TRUE(std::signbit(first.x));
    EXPECT_EQ(first.y, 0.0);
}

TEST(PolygonProfileRules, TwoEqualProfilesShareNothing) {
    TopologyStore s;
    Wire::rectangle(s, {}, 1, 1);
    Wire::rectangle(s, {}, 1, 1);
    // Two rectangles of 4 corners and 4 edges give 8 and 8, although their corners coincide.
    EXPECT_EQ(s.stats(), counts(8, 8, 2));
}

TEST(PolygonProfileRules, DegenerateSizesStillBuildFourCorners) {
    TopologyStore s;
    const WireHandle flat = Wire::rectangle(s, {}, 0.0, 1.0);
    const auto p = wire_points(s, flat);
    // Width 0 puts corners 0 and 1 at one point, and 2 and 3 at another, yet they remain separate
    // vertices joined by edges.
    EXPECT_EQ(p[0], p[1]);
    EXPECT_EQ(p[2], p[3]);
    const WireHandle nan = Wire::rectangle(s, {}, std::nan(""), 1.0);
    // NaN is unequal even to itself, so this needs isnan instead of a comparison.
    EXPECT_TRUE(std::isnan(wire_points(s, nan)[1].x));
    EXPECT_EQ(s.stats(), counts(8, 8, 2));
}

// ---- curved profiles -----------------------------------------------------

struct CountCase {
    std::uint64_t asked;
    // Expected vertex counts, not the clamped arguments: a star has two vertices per ray, so 0
    // asked becomes 3 rays and 6 vertices.
    std::size_t circle, star, squircle;
};

class CurvedCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(CurvedCounts, CountsAreRaisedToTheirMinimum) {
    const CountCase& c = GetParam();
    TopologyStore s;
    EXPECT_EQ(Wire::vertices(s, Wire::circle(s, {}, c.asked, 1.0)).size(), c.circle);
    EXPECT_EQ(Wire::vertices(s, Wire::star(s, {}, c.asked, 1.0, 0.5)).size(), c.star);
    EXPECT_EQ(Wire::vertices(s, Wire::squircle(s, {}, c.asked, 1.0, 2.0)).size(), c.squircle);
}

// The rows lie on both sides of the minimums: 3 is already enough for a circle but is raised to 4
// for a squircle, and 5 is the first count that all three take unchanged.
INSTANTIATE_TEST_SUITE_P(Clamp, CurvedCounts,
                         ::testing::Values(CountCase{0, 3, 6, 4}, CountCase{2, 3, 6, 4}, CountCase{3, 3, 6, 4},
                                           CountCase{4, 4, 8, 4}, CountCase{5, 5, 10, 5}, CountCase{16, 16, 32, 16}));

TEST(CurvedProfiles, CircleStartsOnPlusXAndRunsCounterClockwise) {
    TopologyStore s;
    // Four points on radius 2 fall at 0, 90, 180 and 270 degrees around (1, 2, 3).
    const auto p = wire_points(s, Wire::circle(s, {1, 2, 3}, 4, 2.0));
    expect_near(p[0], {3, 2, 3});
    expect_near(p[1], {1, 4, 3});
    expect_near(p[2], {-1, 2, 3});
    expect_near(p[3], {1, 0, 3});
    // A positive z in the ring's normal means counter-clockwise seen from +z.
    EXPECT_GT(newell(p).z, 0.0);
}

TEST(CurvedProfiles, EllipseFullTurnPartialSweepAndOpenArc) {
    TopologyStore s;
    Counts before = s.stats();
    const WireHandle full = Wire::ellipse(s, {}, 8, true, 4.0, 2.0, 0.0, 360.0);
    // Eight steps need nine points. The ninth falls on the first, so the wire closes over eight
    // vertices and eight edges.
    EXPECT_EQ(delta(before, s.stats()), counts(9, 8, 1));  // the repeated last point stays unused
    EXPECT_EQ(Wire::vertices(s, full).size(), 8u);
    EXPECT_TRUE(Wire::is_closed(s, full));
    // The sizes 4 and 2 are full widths, so the half axes are 2 and 1. Point 2 of 8 is at 90
    // degrees, hence (0, 1, 0).
    expect_near(wire_points(s, full)[0], {2, 0, 0});
    expect_near(wire_points(s, full)[2], {0, 1, 0});

    before = s.stats();
    const WireHandle chord = Wire::ellipse(s, {}, 8, true, 4.0, 2.0, 0.0, 180.0);
    // A half turn ends away from its start, so all nine points are used and a chord joins the
    // eight arc edges as the ninth.
    EXPECT_EQ(delta(before, s.stats()), counts(9, 9, 1));
    expect_near(wire_points(s, chord)[8], {-2, 0, 0});

    before = s.stats();
    const WireHandle open = Wire::ellipse(s, {}, 8, false, 4.0, 2.0, 0.0, 360.0);
    EXPECT_EQ(delta(before, s.stats()), counts(9, 8, 1));
    EXPECT_FALSE(Wire::is_closed(s, open));
    // Left open, the walk keeps its ninth vertex even though it lies where the first one does.
    EXPECT_EQ(Wire::vertices(s, open).size(), 9u);

    // Reversed full turn: still a full turn, walked clockwise.
    const auto cw = wire_points(s, Wire::ellipse(s, {}, 8, true, 4.0, 2.0, 90.0, -270.0));
    EXPECT_EQ(cw.size(), 8u);
    EXPECT_LT(newell(cw).z, 0.0);
    // Just short of a full turn keeps its closing chord.
    EXPECT_EQ(Wire::vertices(s, Wire::ellipse(s, {}, 8, true, 4.0, 2.0, 0.0, 359.9)).size(), 9u);
}

TEST(CurvedProfiles, StarAlternatesRadiiFromMinusY) {
    TopologyStore s;
    const auto p = wire_points(s, Wire::star(s, {1, 1, 0}, 5, 2.0, 1.0));
    ASSERT_EQ(p.size(), 10u);
    expect_near(p[0], {1, -1, 0});
    // Ten points are 36 degrees apart, so the one after -90 is at -54 and takes the inner radius
    // 1.
    const double a = -54.0 * M_PI / 180.0;
    expect_near(p[1], {1 + std::cos(a), 1 + std::sin(a), 0});
}

TEST(CurvedProfiles, SquircleOfExponentTwoIsACircleAndHigherSquaresOff) {
    TopologyStore s;
    for (const Point3& q : wire_points(s, Wire::squircle(s, {}, 12, 2.0, 2.0)))
        EXPECT_NEAR(std::hypot(q.x, q.y), 2.0, 1e-12);
    const auto sq = wire_points(s, Wire::squircle(s, {}, 8, 1.0, 100.0));
    // On |x|^100 + |y|^100 = 1 with x = y, both are 0.5^(1/100), about 0.993.
    EXPECT_GT(sq[1].x, 0.99);  // the 45 degree point is pushed towards the corner
    EXPECT_GT(sq[1].y, 0.99);
}

// ---- count limit -----------------------------------------------------------

TEST(ProfileCountLimit, HugeAndWrappingCountsAreRefusedBeforeAnyRecord) {
    TopologyStore s;
    const std::uint64_t huge = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t over = shape::kMaxCount + 1;
    EXPECT_THROW(Wire::circle(s, {}, huge, 1.0), KernelError);
    EXPECT_THROW(Wire::circle(s, {}, over, 1.0), KernelError);
    EXPECT_THROW(Wire::ellipse(s, {}, huge, true, 1, 1, 0, 360), KernelError);  // n + 1 would wrap
    // The limit applies to the points made: kMaxCount steps need one point more than that.
    EXPECT_THROW(Wire::ellipse(s, {}, shape::kMaxCount, true, 1, 1, 0, 360), KernelError);
    EXPECT_THROW(Wire::star(s, {}, huge / 2 + 1, 1, 1), KernelError);  // 2 * rays would wrap to 0
    // Twice this ray count exceeds the limit without wrapping.
    EXPECT_THROW(Wire::star(s, {}, shape::kMaxCount / 2 + 1, 1, 1), KernelError);
    EXPECT_THROW(Wire::squircle(s, {}, huge, 1, 2), KernelError);
    // One store serves all the refused calls, so a single leftover record from any of them would
    // show here.
    EXPECT_EQ(s.stats(), counts(0, 0, 0));
}

}  // namespace
