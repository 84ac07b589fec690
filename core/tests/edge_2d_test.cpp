// Edges as segments in the XY plane.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "topology/edge.h"
#include "topology/edge_2d.h"
#include "topology/vertex.h"

using namespace vf;

namespace {

// Checks the edge operations that work on the XY projection: line equation, crossing, trimming,
// extending, offsetting and flattening. A fixture holds one store per test, and edges are made in
// it from pairs of points; tables of cases feed the parameterised tests. Besides the geometry, the
// tests compare the store's record counts before and after a call, because an operation that
// yields no result or throws must leave the store as it was. Most expected coordinates are
// compared exactly, so the inputs are chosen to give results without rounding.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Finite itself, but twice this exceeds the largest double, about 1.8e308, so a difference between
// -kBig and kBig is infinite.
constexpr double kBig = 1e308;

// Handles made by edge belong to this test's own store. Each call with two fresh points adds two
// vertices and one edge, which the count checks below rely on.
struct Edge2d : ::testing::Test {
    TopologyStore s;
    EdgeHandle edge(Point3 a, Point3 b) { return Edge::by_points(s, a, b); }
    std::pair<Point3, Point3> ends(EdgeHandle x) const { return Edge::end_points(s, x); }
};

struct EquationCase {
    const char* name;
    Point3 a, b;
    // Expected coefficients of a*x + b*y + c = 0, with (a, b) of unit length, or all three zero
    // when there is no usable XY direction.
    double ea, eb, ec;
};

class Equation : public Edge2d, public ::testing::WithParamInterface<EquationCase> {};

TEST_P(Equation, NormalisedByTheXYLength) {
    const EquationCase& c = GetParam();
    const Edge::LineEquation got = Edge::equation_2d(s, edge(c.a, c.b));
    EXPECT_EQ(got.a, c.ea);
    EXPECT_EQ(got.b, c.eb);
    EXPECT_EQ(got.c, c.ec);
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so a negative zero returned where a plain zero is
    // expected is caught here.
    EXPECT_FALSE(std::signbit(got.c) && c.ec == 0.0 && !std::signbit(c.ec));
}

// For an XY direction (dx, dy) of length n, a is dy/n and b is -dx/n. AlongYSloped has dy 2 and n
// 2, since its rise of 5 in z is left out, giving a = 1. In Offset, b = -1 and y = 3 need c = 3 to
// make the sum zero. Vertical has no XY length and InfiniteLength overflows; both give zeros.
INSTANTIATE_TEST_SUITE_P(
    Edges, Equation,
    ::testing::Values(EquationCase{"AlongX", {0, 0, 0}, {1, 0, 0}, 0, -1, 0},
                      EquationCase{"AlongYSloped", {0, 0, 0}, {0, 2, 5}, 1, 0, 0},
                      EquationCase{"Offset", {0, 3, 0}, {2, 3, 0}, 0, -1, 3},
                      EquationCase{"Vertical", {1, 1, 0}, {1, 1, 3}, 0, 0, 0},
                      EquationCase{"InfiniteLength", {-kBig, 0, 0}, {kBig, 0, 0}, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Edge2d, EquationSignLeftNegative) {
    const Edge::LineEquation l = Edge::equation_2d(s, edge({0, 0, 0}, {3, 1, 0}));
    // Here b is -3/sqrt(10), about -0.95, so the point (0, 5) gives about -4.7 and (0, -5) about
    // 4.7.
    EXPECT_LT(l.a * 0.0 + l.b * 5.0 + l.c, 0.0);   // left of the direction
    EXPECT_GT(l.a * 0.0 + l.b * -5.0 + l.c, 0.0);  // right
}

// The line's constant term stays an absolute quantity far from the origin:
// the moved ends lie on the line to a few units in the offset's last place
// (from products of absolute coordinates, about 1 at 1e8). The term itself
// carries the rounding of the direction times the offset.
TEST_F(Edge2d, EquationFarFromTheOrigin) {
    // The same edge close to the origin. Moving it changes only the constant term, so a and b must
    // match these within the allowance.
    const Edge::LineEquation near = Edge::equation_2d(s, edge({0.1, 0.2, 0.3}, {0.8, -0.4, 0.9}));
    for (double d : {1e4, 1e6, 1e8}) {
        const Point3 a{0.1 + d, 0.2 + d / 3, 0.3}, b{0.8 + d, -0.4 + d / 3, 0.9};
        const Edge::LineEquation l = Edge::equation_2d(s, edge(a, b));
        // Eight times the offset times 2^-52, the spacing of doubles just above 1. At 1e8 this is
        // about 1.8e-7, far below the error of about 1 named above.
        const double allowed = 8 * d * 0x1p-52;
        EXPECT_NEAR(l.a, near.a, allowed);
        EXPECT_NEAR(l.b, near.b, allowed);
        EXPECT_NEAR(l.a * a.x + l.b * a.y + l.c, 0.0, allowed);
        EXPECT_NEAR(l.a * b.x + l.b * b.y + l.c, 0.0, allowed);
    }
}

struct CrossCase {
    const char* name;
    Point3 a0, a1, b0, b1;
    double tolerance;
    // Empty when the call must find no crossing.
    std::optional<Point3> hit;
};

class Intersect : public Edge2d, public ::testing::WithParamInterface<CrossCase> {};

TEST_P(Intersect, SegmentsInXY) {
    const CrossCase& c = GetParam();
    EXPECT_EQ(Edge::intersect_2d(s, edge(c.a0, c.a1), edge(c.b0, c.b1), c.tolerance), c.hit);
}

// A hit needs the crossing within both segments, ends included, and takes its z from the first:
// ZAlongTheFirst crosses halfway up a rise from 0 to 2, so z is 1 though the second edge lies at
// 0. A zero or negative tolerance must still reject exactly parallel edges, where a bare
// comparison of the cross product with the tolerance would let them through.
INSTANTIATE_TEST_SUITE_P(
    Edges, Intersect,
    ::testing::Values(
        CrossCase{"ZAlongTheFirst", {0, 0, 0}, {2, 0, 2}, {1, -1, 0}, {1, 1, 0}, 1e-4, Point3{1, 0, 1}},
        CrossCase{"AtTheEnd", {0, 0, 0}, {1, 0, 0}, {1, -1, 0}, {1, 1, 0}, 1e-4, Point3{1, 0, 0}},
        CrossCase{"AtTheSecondsStart", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}, 1e-4, Point3{1, 0, 0}},
        CrossCase{"Missing", {0, 0, 0}, {1, 0, 0}, {2, -1, 0}, {2, 1, 0}, 1e-4, std::nullopt},
        // Short edges: |cross| = 1e-6 counts as parallel under the default tolerance.
        CrossCase{"ShortCountAsParallel", {0, 0, 0}, {0.001, 0, 0}, {0, 0, 0}, {0, 0.001, 0}, 1e-4, std::nullopt},
        CrossCase{"ExactlyParallelZeroTolerance", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {2, 0, 0}, 0.0, std::nullopt},
        CrossCase{"ExactlyParallelNegativeTolerance", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 1, 0}, -1.0,
                  std::nullopt},
        CrossCase{"CrossingWithZeroTolerance", {0, 0, 0}, {2, 0, 0}, {1, -1, 0}, {1, 1, 0}, 0.0, Point3{1, 0, 0}},
        CrossCase{"NaN", {0, 0, 0}, {1, 0, 0}, {kNaN, -1, 0}, {0.5, 1, 0}, 1e-4, std::nullopt},
        // The crossing's z overflows: no point with infinite coordinates.
        CrossCase{"OverflowingZ", {0, 0, -kBig}, {2, 0, kBig}, {1, -1, 0}, {1, 1, 0}, 1e-4, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Edge2d, TrimByEdgeKeepsTheStartVertex) {
    EdgeHandle e = edge({0, 0, 0}, {4, 0, 0});
    std::optional<EdgeHandle> cut = Edge::trim_by_edge(s, e, edge({1, -1, 0}, {1, 1, 0}), 1e-4);
    ASSERT_TRUE(cut);
    // The handle is compared, not the position: the trimmed edge shares the source's start vertex.
    EXPECT_EQ(Edge::start_vertex(s, *cut), Edge::start_vertex(s, e));
    EXPECT_EQ(ends(*cut).second, (Point3{1, 0, 0}));
    // Two edges bring four vertices, and the trimmed edge adds only its new end: five vertices and
    // three edges.
    EXPECT_EQ(s.stats()[0], 5u);
    EXPECT_EQ(s.stats()[1], 3u);

    const auto before = s.stats();
    // The cutter at x = 5 passes beyond the end at x = 4. It is made inside this call, after the
    // counts were taken.
    EXPECT_FALSE(Edge::trim_by_edge(s, e, edge({5, -1, 0}, {5, 1, 0}), 1e-4));
    EXPECT_EQ(s.stats()[0], before[0] + 2);  // only the cutter's own records
    EXPECT_EQ(s.stats()[1], before[1] + 1);
}

struct ExtendCase {
    const char* name;
    Point3 b0, b1;
    double tolerance;
    // Expected position of the moved end, or empty when no edge can be made.
    std::optional<Point3> to;
};

class ExtendToEdge : public Edge2d, public ::testing::WithParamInterface<ExtendCase> {};

TEST_P(ExtendToEdge, CrossingOfTheLines) {
    const ExtendCase& c = GetParam();
    EdgeHandle e = edge({0, 0, 0}, {1, 0, 0});
    EdgeHandle other = edge(c.b0, c.b1);
    // Taken after both edges exist, so equal counts later mean the refused call itself appended
    // nothing.
    const auto before = s.stats();
    std::optional<EdgeHandle> made = Edge::extend_to_edge(s, e, other, c.tolerance);
    ASSERT_EQ(made.has_value(), c.to.has_value());
    if (!made) {
        EXPECT_EQ(s.stats(), before);
        return;
    }
    EXPECT_EQ(Edge::start_vertex(s, *made), Edge::start_vertex(s, e));
    EXPECT_EQ(ends(*made).second, *c.to);
}

// Both edges count as endless lines here. ShorterAndOffTheOther meets at (0.5, 0), inside the
// first edge and outside the second, and is accepted; BehindTheStart turns the edge round. In
// CrossingOverflows the other line drops about 1.1e-16 over 1e300, so it would reach y = 0 near x
// = 9e315.
INSTANTIATE_TEST_SUITE_P(
    Edges, ExtendToEdge,
    ::testing::Values(ExtendCase{"Beyond", {3, -1, 0}, {3, 1, 0}, 1e-4, Point3{3, 0, 0}},
                      ExtendCase{"ShorterAndOffTheOther", {0.5, 5, 0}, {0.5, 6, 0}, 1e-4, Point3{0.5, 0, 0}},
                      ExtendCase{"BehindTheStart", {-2, 5, 0}, {-2, 6, 0}, 1e-4, Point3{-2, 0, 0}},
                      ExtendCase{"Parallel", {0, 1, 0}, {5, 1, 0}, 1e-4, std::nullopt},
                      ExtendCase{"ExactlyParallelZeroTolerance", {0, 1, 0}, {5, 1, 0}, 0.0, std::nullopt},
                      ExtendCase{"ExactlyParallelNegativeTolerance", {0, 1, 0}, {5, 1, 0}, -1.0, std::nullopt},
                      ExtendCase{"NaN", {kNaN, 1, 0}, {5, -1, 0}, 1e-4, std::nullopt},
                      // Nearly parallel: the crossing lies beyond the largest double.
                      ExtendCase{"CrossingOverflows", {0, 1, 0}, {1e300, 0.9999999999999999, 0}, 0.0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Edge2d, OffsetAndAlign) {
    // A positive distance moves to the left of the direction, here towards +y, and z = 7 must be
    // kept.
    EdgeHandle e = edge({0, 0, 7}, {2, 0, 7});
    EXPECT_EQ(ends(Edge::offset_2d(s, e, 1.0)), std::make_pair(Point3{0, 1, 7}, Point3{2, 1, 7}));
    EXPECT_EQ(ends(Edge::offset_2d(s, e, -1.0)), std::make_pair(Point3{0, -1, 7}, Point3{2, -1, 7}));
    // No XY direction: the copy lies on the edge.
    EdgeHandle up = edge({1, 1, 0}, {1, 1, 3});
    EXPECT_EQ(ends(Edge::offset_2d(s, up, 5.0)), ends(up));

    EdgeHandle slanted = edge({1, 2, 3}, {4, 5, 6});
    EdgeHandle flat = Edge::align_2d(s, slanted);
    EXPECT_EQ(ends(flat), std::make_pair(Point3{1, 2, 0}, Point3{4, 5, 0}));
    // An edge that is already flat still gets vertices of its own.
    EXPECT_NE(Edge::start_vertex(s, Edge::align_2d(s, flat)), Edge::start_vertex(s, flat));
}

TEST_F(Edge2d, StaleEdgesAppendNothing) {
    EdgeHandle e = edge({0, 0, 0}, {1, 0, 0});
    // The index is that of a real edge and only the id differs, so a range check on the index
    // would not notice it.
    const EdgeHandle gone{e.id + 1000, e.index};
    const auto before = s.stats();
    EXPECT_THROW(Edge::offset_2d(s, gone, 1), StaleHandleError);
    EXPECT_THROW(Edge::align_2d(s, gone), StaleHandleError);
    EXPECT_THROW(Edge::equation_2d(s, gone), StaleHandleError);
    // Here the first edge is good and the second stale, so both handles must be checked before any
    // record is added.
    EXPECT_THROW(Edge::trim_by_edge(s, e, gone, 1e-4), StaleHandleError);
    EXPECT_THROW(Edge::extend_to_edge(s, e, gone, 1e-4), StaleHandleError);
    EXPECT_THROW(Edge::extend_to_edge(s, gone, e, 1e-4), StaleHandleError);
    EXPECT_EQ(s.stats(), before);
}

}  // namespace
