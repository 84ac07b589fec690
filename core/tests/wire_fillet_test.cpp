// Rounded corners: arcs tangent to both edges in the XY plane.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "builders.h"
#include "shape_test_util.h"
#include "shapes/wire_fillet.h"

using namespace vf;
using namespace vf::test;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct FilletTest : ::testing::Test {
    TopologyStore s;
};

TEST_F(FilletTest, SquareCornersBecomeQuarterArcs) {
    const WireHandle sq = unit_square(s);
    const Counts before = s.stats();
    const WireHandle round = Wire::fillet(s, sq, 0.25, 2);
    EXPECT_EQ(delta(before, s.stats()), counts(12, 12, 1));
    EXPECT_TRUE(Wire::is_closed(s, round));
    const auto p = wire_points(s, round);
    ASSERT_EQ(p.size(), 12u);
    const double d = 0.25 - 0.25 / std::sqrt(2.0);
    expect_near(p[0], {0, 0.25, 0}, 1e-15);
    expect_near(p[1], {d, d, 0}, 1e-15);
    expect_near(p[2], {0.25, 0, 0}, 1e-15);
    expect_near(p[5], {1, 0.25, 0}, 1e-15);  // the corner (1, 0) ends on the right side
    EXPECT_NEAR(Wire::length(s, round), 2 + 4 * std::sin(3.141592653589793 / 8), 1e-12);
}

struct SegmentCase {
    std::uint64_t segments;
    std::size_t per_corner;
};

class FilletSegments : public FilletTest, public ::testing::WithParamInterface<SegmentCase> {};

TEST_P(FilletSegments, AtLeastTwoSegmentsPerCorner) {
    EXPECT_EQ(Wire::vertices(s, Wire::fillet(s, unit_square(s), 0.25, GetParam().segments)).size(),
              4 * GetParam().per_corner);
}

INSTANTIATE_TEST_SUITE_P(Cases, FilletSegments,
                         ::testing::Values(SegmentCase{0, 3}, SegmentCase{1, 3}, SegmentCase{2, 3},
                                           SegmentCase{8, 9}, SegmentCase{31, 32}));

TEST_F(FilletTest, OpenWireKeepsItsEndsAndStraightCorners) {
    const std::vector<VertexHandle> v = vf::testing::vertices_at(s, {{0, 0, 2}, {2, 0, 2}, {2, 1, 2}, {2, 2, 2}});
    const WireHandle w = Wire::by_vertices(s, v, false);
    const WireHandle round = Wire::fillet(s, w, 0.5, 4);
    const std::vector<VertexHandle> out = Wire::vertices(s, round);
    ASSERT_EQ(out.size(), 2 + 5 + 1u);
    EXPECT_FALSE(Wire::is_closed(s, round));
    EXPECT_EQ(out.front(), v[0]);
    EXPECT_EQ(out[6], v[2]);  // on the straight line from (2, 0) to (2, 2)
    EXPECT_EQ(out.back(), v[3]);
    const auto p = wire_points(s, round);
    expect_near(p[1], {1.5, 0, 2}, 1e-15);  // tangent points, at the corner's height
    expect_near(p[5], {2, 0.5, 2}, 1e-15);
}

TEST_F(FilletTest, ShortWiresAreReturnedThemselves) {
    const WireHandle one = polyline(s, {{0, 0, 0}, {1, 0, 0}}, false);
    const WireHandle empty = Wire::by_edges(s, {});
    const Counts before = s.stats();
    EXPECT_EQ(Wire::fillet(s, one, 0.1, 8), one);
    EXPECT_EQ(Wire::fillet(s, empty, 0.1, 8), empty);
    EXPECT_EQ(s.stats(), before);
}

TEST_F(FilletTest, ZeroAndOversizedRadii) {
    const auto zero = wire_points(s, Wire::fillet(s, unit_square(s), 0.0, 2));
    ASSERT_EQ(zero.size(), 12u);
    for (int k = 0; k < 3; ++k) expect_near(zero[k], {0, 0, 0});
    // Not reduced to the edges: the tangent points lie beyond the neighbours.
    const auto big = wire_points(s, Wire::fillet(s, unit_square(s), 2.0, 2));
    expect_near(big[0], {0, 2, 0}, 1e-14);
    expect_finite(big);
}

TEST_F(FilletTest, CornersWithoutADefinedAngleAreKept) {
    // b and its copy b2 coincide; the NaN corner has no angle; its neighbours
    // have no finite direction towards it.
    const std::vector<VertexHandle> v =
        vf::testing::vertices_at(s, {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {kNaN, 2, 0}, {0, 2, 0}, {0, 3, 0}});
    const WireHandle round = Wire::fillet(s, Wire::by_vertices(s, v, false), 0.2, 2);
    const std::vector<VertexHandle> out = Wire::vertices(s, round);
    EXPECT_EQ(out, v);
    // A fold-back and a corner with a repeated neighbour in a closed ring.
    const WireHandle folded = polyline(s, {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true);
    expect_finite(wire_points(s, Wire::fillet(s, folded, 0.1, 2)));
}

TEST_F(FilletTest, BadRadiiAndHugeCountsAreRefusedBeforeAnyRecord) {
    const WireHandle sq = unit_square(s);
    const Counts before = s.stats();
    EXPECT_THROW(Wire::fillet(s, sq, kNaN, 2), KernelError);
    EXPECT_THROW(Wire::fillet(s, sq, std::numeric_limits<double>::infinity(), 2), KernelError);
    EXPECT_THROW(Wire::fillet(s, sq, 0.1, ~0ull), KernelError);
    // Four corners of 2.5 million + 1 points each pass the per-corner bound but not the total.
    EXPECT_THROW(Wire::fillet(s, sq, 0.1, 2'500'000), KernelError);
    EXPECT_THROW(Wire::fillet(s, WireHandle{sq.id + 9, sq.index}, 0.1, 2), StaleHandleError);
    EXPECT_EQ(s.stats(), before);
}

}  // namespace
