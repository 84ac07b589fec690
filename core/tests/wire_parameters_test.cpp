// Positions along a wire's walk and the comparison of wires by their angles.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "builders.h"
#include "topology/vertex.h"
#include "topology/wire_parameters.h"

using namespace vf;
using namespace vf::testing;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct ParameterTest : ::testing::Test {
    TopologyStore s;
    WireHandle wire(const std::vector<Point3>& points, bool closed) {
        return Wire::by_vertices(s, vertices_at(s, points), closed);
    }
    WireHandle unit_square() { return wire({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true); }
    // Usually adds a vertex to the store as a side effect, which matters to tests that compare
    // counts.
    Point3 at_distance(WireHandle w, double d) { return Vertex::point(s, Wire::vertex_by_distance(s, w, d)); }
    // Stores the query point as a new vertex on each call, because the function under test takes a
    // handle and not a point.
    double parameter(WireHandle w, Point3 p, double tolerance = 1e-4) {
        return Wire::parameter_at_vertex(s, w, s.add_vertex(p.x, p.y, p.z), tolerance);
    }
};

TEST_F(ParameterTest, VertexByDistanceMakesANewVertexAlongTheWalk) {
    const WireHandle sq = unit_square();
    const std::size_t before = s.stats()[0];
    // The walk spends 1 on the first edge and the remaining 0.5 on the second, which gives (1,
    // 0.5). Distances below zero are held at the start and those beyond the length of 4 at the
    // end, which on a closed square is the start again. All three calls make a vertex, as the
    // count below shows.
    EXPECT_EQ(at_distance(sq, 1.5), (Point3{1, 0.5, 0}));
    EXPECT_EQ(at_distance(sq, -1), (Point3{0, 0, 0}));
    EXPECT_EQ(at_distance(sq, 10), (Point3{0, 0, 0}));
    EXPECT_EQ(s.stats()[0], before + 3);
    // The reversed square walks (0,0) -> (0,1) -> ... : distance counts from its own start.
    EXPECT_EQ(at_distance(Wire::reverse(s, sq), 0.5), (Point3{0, 0.5, 0}));
}

// An empty wire has no vertex to hand out, so a new one is made at the origin. A wire whose edges
// all have zero length does have one, and its first vertex is returned as it is. A caller
// therefore can't assume that the result is a fresh vertex.
TEST_F(ParameterTest, VertexByDistanceOnWiresWithoutLength) {
    const WireHandle empty = Wire::by_edges(s, {});
    const std::size_t before = s.stats()[0];
    EXPECT_EQ(at_distance(empty, 2.0), (Point3{0, 0, 0}));
    EXPECT_EQ(s.stats()[0], before + 1);
    // All edges of zero length: the existing start vertex, nothing made.
    const std::vector<VertexHandle> v = vertices_at(s, {{3, 3, 3}, {3, 3, 3}, {3, 3, 3}});
    const WireHandle flat = Wire::by_vertices(s, v, false);
    const auto counts = s.stats();
    EXPECT_EQ(Wire::vertex_by_distance(s, flat, 2.0), v[0]);
    EXPECT_EQ(s.stats(), counts);
}

struct ParameterCase {
    const char* name;
    Point3 p;
    double tolerance;
    double expected;
};

// WithParamInterface adds just the parameter. The fixture already derives from ::testing::Test,
// and TestWithParam would bring in that base a second time.
class ParameterAtVertex : public ParameterTest, public ::testing::WithParamInterface<ParameterCase> {};

TEST_P(ParameterAtVertex, OnTheUnitSquare) {
    const ParameterCase& c = GetParam();
    EXPECT_DOUBLE_EQ(parameter(unit_square(), c.p, c.tolerance), c.expected);
}

// The expected value is the distance along the walk divided by the length of 4. The point (0.5,
// -1) is nearest to (0.5, 0), so it gives 0.5 / 4 = 0.125. (0, 0.25) lies 0.75 down the fourth
// edge: 3.75 / 4 = 0.9375. (1, 1.00005) is within the tolerance of a corner and gets exactly that
// corner's 0.5. (2, -1) is nearest to the corner (1, 0), which two edges share, and both lead to
// 0.25.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParameterAtVertex,
    ::testing::Values(ParameterCase{"corner", {1, 0, 0}, 1e-4, 0.25},
                      ParameterCase{"start_is_never_one", {0, 0, 0}, 1e-4, 0.0},
                      ParameterCase{"near_a_corner", {1, 1.00005, 0}, 1e-4, 0.5},
                      ParameterCase{"off_the_wire", {0.5, -1, 0}, 1e-4, 0.125},
                      ParameterCase{"zero_tolerance_on_the_wire", {1, 0.5, 0}, 0.0, 0.375},
                      ParameterCase{"zero_tolerance_at_a_corner", {1, 1, 0}, 0.0, 0.5},
                      ParameterCase{"nan_tolerance", {0, 0.25, 0}, kNaN, 0.9375},
                      ParameterCase{"tie_goes_to_the_first_edge", {2, -1, 0}, 1e-4, 0.25}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParameterTest, ParameterAtVertexFollowsTheWalk) {
    const WireHandle open = wire({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, false);
    EXPECT_EQ(parameter(open, {2, 2, 0}), 1.0);  // the end of an open wire
    // The reversed walk starts at (2, 2) and has the same length of 4. It reaches (1, 0) after 2 +
    // 1 = 3, hence 0.75, while the ends swap their values 0 and 1.
    const WireHandle back = Wire::reverse(s, open);
    EXPECT_EQ(parameter(back, {2, 2, 0}), 0.0);
    EXPECT_EQ(parameter(back, {0, 0, 0}), 1.0);
    EXPECT_EQ(parameter(back, {1, 0, 0}), 0.75);
}

// Without length the answer is 0 and not the NaN of 0/0. A point that isn't finite gives NaN
// instead, so the caller can tell it from a position at the start.
TEST_F(ParameterTest, ParameterAtVertexWithoutLengthOrFiniteDistance) {
    EXPECT_EQ(parameter(Wire::by_edges(s, {}), {1, 2, 3}), 0.0);
    EXPECT_EQ(parameter(wire({{1, 1, 1}, {1, 1, 1}}, false), {1, 1, 1}), 0.0);
    EXPECT_TRUE(std::isnan(parameter(unit_square(), {kNaN, 0, 0})));
    EXPECT_TRUE(std::isnan(parameter(unit_square(), {kInf, 0, 0})));
}

// The two lists are taken as rings of angles: they match if some rotation of b agrees with a item
// by item within the tolerance.
struct RotationCase {
    const char* name;
    std::vector<double> a, b;
    double tolerance;
    bool similar;
};

class RotationMatches : public ::testing::TestWithParam<RotationCase> {};

TEST_P(RotationMatches, Table) {
    const RotationCase& c = GetParam();
    EXPECT_EQ(Wire::rotation_matches(c.a, c.b, c.tolerance), c.similar);
}

// In within_tolerance, b starts one corner later: 10, 20 and 30 meet 9.9375, 20.05 and 30.0625,
// all less than 0.1 off. A difference equal to the tolerance still passes. In
// repeats_with_one_rotation both lists hold the same numbers, but the two 2s are neighbours round
// the ring only in b, so no rotation fits. Two empty lists don't match, and an infinite tolerance
// accepts any angles in lists of equal length.
INSTANTIATE_TEST_SUITE_P(
    Cases, RotationMatches,
    ::testing::Values(RotationCase{"equal", {90, 90, 90, 90}, {90, 90, 90, 90}, 0.1, true},
                      RotationCase{"rotated", {10, 20, 30}, {30, 10, 20}, 0.0, true},
                      RotationCase{"mirrored_is_no_rotation", {10, 20, 30}, {30, 20, 10}, 0.1, false},
                      RotationCase{"within_tolerance", {10, 20, 30}, {20.05, 30.0625, 9.9375}, 0.1, true},
                      RotationCase{"difference_equal_to_tolerance", {1.5}, {1.0}, 0.5, true},
                      RotationCase{"one_corner_off", {10, 20, 30}, {20, 30, 10.2}, 0.1, false},
                      RotationCase{"different_lengths", {90, 90, 90}, {90, 90, 90, 90}, 1.0, false},
                      RotationCase{"both_empty", {}, {}, 1.0, false},
                      RotationCase{"negative_tolerance", {1, 2}, {1, 2}, -1.0, false},
                      RotationCase{"nan_tolerance", {1, 2}, {1, 2}, kNaN, false},
                      RotationCase{"nan_angle", {1, kNaN}, {1, kNaN}, 1.0, false},
                      RotationCase{"infinite_tolerance", {1, 2}, {200, -5}, kInf, true},
                      RotationCase{"repeats_with_one_rotation", {1, 1, 2, 1, 2}, {2, 1, 1, 1, 2}, 0.0, false},
                      RotationCase{"repeats_rotated", {1, 1, 2, 1, 2}, {2, 1, 2, 1, 1}, 0.0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RotationMatchesLarge, OneOddCornerAmongManyEqualOnes) {
    // Every shift but one fails at a single corner: the anchor on the odd
    // corner keeps this linear instead of quadratic.
    const std::size_t n = 200'000;
    // Trying every shift in full could take up to n * n, or 4e10, comparisons, so a quadratic
    // search would show up here as a very slow test.
    std::vector<double> a(n, 90.0), b(n, 90.0);
    a[5] = 91.0;
    // Only one shift brings this corner onto a[5], and the odd corners lie at different places so
    // that the unshifted lists don't match.
    b[n - 17] = 91.0;
    EXPECT_TRUE(Wire::rotation_matches(a, b, 0.1));
    // Now 91 finds no partner at any shift: the nearest values, 90 and 92, are both 1 away and the
    // tolerance is 0.1.
    b[n - 17] = 92.0;
    EXPECT_FALSE(Wire::rotation_matches(a, b, 0.1));
}

TEST_F(ParameterTest, IsSimilarComparesAnglesOnly) {
    const WireHandle sq = unit_square();
    const WireHandle big = wire({{0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {0, 5, 0}}, true);
    const WireHandle rect = wire({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}}, true);
    const WireHandle tri = wire({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true);
    EXPECT_TRUE(Wire::is_similar(s, sq, big, 0.1));
    // Side lengths and proportions play no part: the rectangle has the same four right angles as
    // the square and so counts as similar.
    EXPECT_TRUE(Wire::is_similar(s, sq, rect, 0.1));
    EXPECT_FALSE(Wire::is_similar(s, tri, sq, 0.1));
    // A single open edge has no corner between two edges, so there is nothing to compare and the
    // answer is false, even for wires of the same shape.
    EXPECT_FALSE(Wire::is_similar(s, wire({{0, 0, 0}, {1, 0, 0}}, false), wire({{0, 0, 0}, {2, 0, 0}}, false), 0.1));
    // The triangle's 90-45-45 corners, started elsewhere.
    EXPECT_TRUE(Wire::is_similar(s, tri, wire({{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, true), 1e-9));
}

TEST_F(ParameterTest, StaleWiresAreRefusedBeforeAnyRecord) {
    const WireHandle w = unit_square();
    const WireHandle gone{w.id + 99, w.index};
    // Stored before the counts are taken, so that a valid vertex can go with the stale wire
    // without upsetting the final comparison.
    const VertexHandle v = s.add_vertex(0, 0, 0);
    const auto before = s.stats();
    EXPECT_THROW(Wire::vertex_by_distance(s, gone, 1.0), StaleHandleError);
    EXPECT_THROW(Wire::parameter_at_vertex(s, gone, v, 0.1), StaleHandleError);
    // Here the wire is good and the vertex is stale: each handle is checked, not just the first.
    EXPECT_THROW(Wire::parameter_at_vertex(s, w, VertexHandle{v.id + 1, v.index}, 0.1), StaleHandleError);
    EXPECT_THROW(Wire::is_similar(s, w, gone, 0.1), StaleHandleError);
    EXPECT_EQ(s.stats(), before);
}

}  // namespace
