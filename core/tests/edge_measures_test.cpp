// Measures of one edge and comparisons of two.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "topology/edge.h"
#include "topology/vertex.h"

using namespace vf;

namespace {

// Checks what can be measured on one edge (length, direction, normal, projection of a point) and
// what can be asked of two (angle, spread, parallel, collinear, coplanar). Each parameterised test
// takes a table of cases and builds its edges in the fixture's own store. Zero-length edges, NaN
// coordinates and zero or negative tolerances run through the tables, because each operation must
// give a definite answer for them. The yes-or-no comparisons share one templated fixture and
// differ only in the function they call and in their cases.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Bit-for-bit, so that the sign of a zero counts.
void expect_same_bits(Point3 got, Point3 want) {
    EXPECT_EQ(std::signbit(got.x), std::signbit(want.x));
    EXPECT_EQ(std::signbit(got.y), std::signbit(want.y));
    EXPECT_EQ(std::signbit(got.z), std::signbit(want.z));
    EXPECT_EQ(got, want);
}

// Names each instance after its case. GoogleTest allows only letters, digits and underscores in
// these names and needs them unique within a suite.
const auto case_name = [](const auto& info) { return std::string(info.param.name); };

struct EdgeMeasures : ::testing::Test {
    TopologyStore s;
    EdgeHandle edge(Point3 a, Point3 b) { return Edge::by_points(s, a, b); }
};

TEST_F(EdgeMeasures, OneEdge) {
    EdgeHandle e = edge({0, 0, 0}, {3, 4, 0});
    // A 3-4-5 triangle, so length 5 and squared length 25 come out exactly.
    EXPECT_EQ(Edge::length(s, e), 5.0);
    EXPECT_EQ(Edge::quadrance(s, e), 25.0);
    EXPECT_EQ(Edge::midpoint(s, e), (Point3{1.5, 2.0, 0.0}));
    // Scaled by the reciprocal of the length, not divided by it.
    EXPECT_EQ(Edge::direction(s, e), (Point3{3 * 0.2, 4 * 0.2, 0.0}));
    // The direction (0.6, 0.8) turned a quarter to the left is (-0.8, 0.6); normalising may round,
    // hence the small allowance.
    Point3 n = Edge::normal(s, e);
    EXPECT_NEAR(n.x, -0.8, 1e-15);
    EXPECT_NEAR(n.y, 0.6, 1e-15);
    // The parameter is not clamped: 1.5 times 2 is x = 3, beyond the end, and -1 steps one whole
    // edge back from the start, from (1, 1, 1) to (0, -1, -2).
    EXPECT_EQ(Edge::point_at(s, edge({0, 0, 0}, {2, 0, 0}), 1.5), (Point3{3, 0, 0}));
    EXPECT_EQ(Edge::point_at(s, edge({1, 1, 1}, {2, 3, 4}), -1), (Point3{0, -1, -2}));

    EdgeHandle dot = edge({1, 2, 3}, {1, 2, 3});
    EXPECT_EQ(Edge::quadrance(s, dot), 0.0);
    // A zero-length edge has the zero direction with plain zeros, not NaN and not negative zeros.
    expect_same_bits(Edge::direction(s, dot), {0, 0, 0});
}

struct NormalCase {
    const char* name;
    Point3 a, b, normal;
};

class Normal : public EdgeMeasures, public ::testing::WithParamInterface<NormalCase> {};

TEST_P(Normal, LeftOfTheDirectionInXY) {
    const NormalCase& c = GetParam();
    expect_same_bits(Edge::normal(s, edge(c.a, c.b)), c.normal);
}

// The normal is (-dy, dx) over its length, so dy = 0 gives an x of -0.0 for AlongX, AgainstX and
// Sloped. Where there is no usable XY direction, as in Vertical, ZeroLength and NaN, the result is
// plain positive zeros.
INSTANTIATE_TEST_SUITE_P(
    Edges, Normal,
    ::testing::Values(NormalCase{"AlongX", {0, 0, 0}, {4, 0, 0}, {-0.0, 1, 0}},
                      NormalCase{"AlongY", {0, 0, 0}, {0, 2, 0}, {-1, 0, 0}},
                      NormalCase{"AgainstX", {4, 0, 0}, {0, 0, 0}, {-0.0, -1, 0}},
                      // The XY part is normalised again: a sloped edge keeps a unit normal.
                      NormalCase{"Sloped", {0, 0, 0}, {1, 0, 1}, {-0.0, 1, 0}},
                      NormalCase{"Vertical", {1, 1, 0}, {1, 1, 3}, {0, 0, 0}},
                      NormalCase{"ZeroLength", {1, 1, 1}, {1, 1, 1}, {0, 0, 0}},
                      NormalCase{"NaN", {kNaN, 0, 0}, {1, 0, 0}, {0, 0, 0}}),
    case_name);

struct ProjectionCase {
    const char* name;
    Point3 a, b, p;
    // Expected parameter after clamping to 0 to 1; NaN means the result itself must be NaN.
    double t;
};

class Projection : public EdgeMeasures, public ::testing::WithParamInterface<ProjectionCase> {};

TEST_P(Projection, ParameterPointAndDistanceAgree) {
    const ProjectionCase& c = GetParam();
    EdgeHandle e = edge(c.a, c.b);
    const double t = Edge::closest_parameter(s, e, c.p);
    // NaN is unequal even to itself, so it needs its own test and must return before the exact
    // comparisons.
    if (std::isnan(c.t)) {
        EXPECT_TRUE(std::isnan(t));
        return;
    }
    EXPECT_EQ(t, c.t);
    const Point3 q = Edge::closest_point(s, e, c.p);
    // The closest point must be exactly the one that point_at gives for the same parameter, so the
    // two cannot drift apart.
    EXPECT_EQ(q, Edge::point_at(s, e, c.t));
    // The comparison is exact and floating-point addition depends on grouping, so the brackets
    // matter: x and y are summed first, then z.
    EXPECT_EQ(Edge::distance_to_point(s, e, c.p), std::sqrt(((c.p.x - q.x) * (c.p.x - q.x) +
                                                              (c.p.y - q.y) * (c.p.y - q.y)) +
                                                             (c.p.z - q.z) * (c.p.z - q.z)));
    // The vertex is newly added at the point and is no end of the edge; its parameter comes from
    // projecting its position, with the same clamping.
    EXPECT_EQ(Edge::parameter_at_vertex(s, e, s.add_vertex(c.p.x, c.p.y, c.p.z)), c.t);
}

// On an edge of length 2, the point at x = 1 gives 0.5. x = 5 would give 2.5 and is held at 1, and
// x = -3 would give -1.5 and is held at 0. A zero-length edge answers 0.
INSTANTIATE_TEST_SUITE_P(
    Edges, Projection,
    ::testing::Values(ProjectionCase{"Inside", {0, 0, 0}, {2, 0, 0}, {1, 5, 0}, 0.5},
                      ProjectionCase{"BeyondEnd", {0, 0, 0}, {2, 0, 0}, {5, 5, 0}, 1.0},
                      ProjectionCase{"BeforeStart", {0, 0, 0}, {2, 0, 0}, {-3, 1, 1}, 0.0},
                      ProjectionCase{"ZeroLength", {1, 1, 1}, {1, 1, 1}, {4, 3, 7}, 0.0},
                      ProjectionCase{"NaNPoint", {0, 0, 0}, {2, 0, 0}, {kNaN, 0, 0}, kNaN}),
    case_name);

TEST_F(EdgeMeasures, DistanceAndOwnEnds) {
    EdgeHandle e = edge({0, 0, 0}, {2, 0, 0});
    // The nearest point is (1, 0, 0), straight below the given one, so the distance is the
    // difference in y alone.
    EXPECT_EQ(Edge::distance_to_point(s, e, {1, 7, 0}), 7.0);
    EXPECT_EQ(Edge::parameter_at_vertex(s, e, Edge::start_vertex(s, e)), 0.0);
    EXPECT_EQ(Edge::parameter_at_vertex(s, e, Edge::end_vertex(s, e)), 1.0);
}

struct PairCase {
    const char* name;
    Point3 a0, a1, b0, b1;
    // The angle is in degrees and the spread is the squared sine of it: 45 degrees gives 0.5.
    double angle, spread;
};

class DirectionPair : public EdgeMeasures, public ::testing::WithParamInterface<PairCase> {};

TEST_P(DirectionPair, AngleAndSpread) {
    const PairCase& c = GetParam();
    EdgeHandle a = edge(c.a0, c.a1), b = edge(c.b0, c.b1);
    EXPECT_NEAR(Edge::angle(s, a, b), c.angle, 1e-12);
    EXPECT_NEAR(Edge::spread(s, a, b), c.spread, 1e-15);
}

// Opposite edges are 180 degrees apart but have spread 0, so the spread cannot tell a direction
// from its reverse. Same uses edges far apart with different lengths, which must not matter.
INSTANTIATE_TEST_SUITE_P(
    Edges, DirectionPair,
    ::testing::Values(PairCase{"Same", {0, 0, 0}, {1, 0, 0}, {5, 5, 5}, {7, 5, 5}, 0, 0},
                      PairCase{"Opposite", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 0}, 180, 0},
                      PairCase{"Perpendicular", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 3}, 90, 1},
                      PairCase{"Diagonal", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 1, 0}, 45, 0.5},
                      // A zero-length edge has the zero direction: dot 0, cross 0.
                      PairCase{"ZeroLength", {0, 0, 0}, {1, 0, 0}, {2, 2, 2}, {2, 2, 2}, 90, 0}),
    case_name);

// A yes-or-no test of two edges with a tolerance.
using PairTest = bool (*)(const TopologyStore&, EdgeHandle, EdgeHandle, double);

struct PairTestCase {
    const char* name;
    Point3 a0, a1, b0, b1;
    double tolerance;
    bool expected;
};

// The function under test is a template argument, so each alias below is a distinct fixture class
// with its own tests and case table, while the body of check is written once.
template <PairTest Predicate>
struct EdgePair : EdgeMeasures, ::testing::WithParamInterface<PairTestCase> {
    void check() {
        const PairTestCase& c = GetParam();
        EXPECT_EQ(Predicate(s, edge(c.a0, c.a1), edge(c.b0, c.b1), c.tolerance), c.expected);
    }
};

using Parallel = EdgePair<&Edge::is_parallel>;
TEST_P(Parallel, ComparesDirectionsOnly) { check(); }

// The comparison is strict, so with tolerance 0 even identical edges are not parallel. The sign of
// a tolerance is dropped: -1e-4 acts as 1e-4. A zero-length edge has a zero cross product with
// anything, which is below any positive tolerance.
INSTANTIATE_TEST_SUITE_P(
    Edges, Parallel,
    ::testing::Values(PairTestCase{"ParallelFarApart", {0, 0, 0}, {1, 0, 0}, {0, 5, 0}, {3, 5, 0}, 1e-4, true},
                      PairTestCase{"AntiParallel", {0, 0, 0}, {1, 0, 0}, {3, 5, 0}, {0, 5, 0}, 1e-4, true},
                      PairTestCase{"Diagonal", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 1, 0}, 1e-4, false},
                      PairTestCase{"ZeroToleranceNever", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, 0.0, false},
                      PairTestCase{"NegativeToleranceCountsAsItsSize", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 1, 0},
                                   -1e-4, true},
                      PairTestCase{"ZeroLengthMatchesAll", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 1, 0}, 1e-4, true}),
    case_name);

using Collinear = EdgePair<&Edge::is_collinear>;
TEST_P(Collinear, ParallelAndOnTheFirstLine) { check(); }

INSTANTIATE_TEST_SUITE_P(
    Edges, Collinear,
    ::testing::Values(
        PairTestCase{"SameLineApart", {0, 0, 0}, {1, 0, 0}, {5, 0, 0}, {9, 0, 0}, 1e-4, true},
        PairTestCase{"OppositeOnTheLine", {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {-2, 0, 0}, 1e-4, true},
        PairTestCase{"ParallelFarApart", {0, 0, 0}, {1, 0, 0}, {0, 5, 0}, {3, 5, 0}, 1e-4, false},
        PairTestCase{"ParallelJustOutside", {0, 0, 0}, {1, 0, 0}, {0, 2e-4, 0}, {3, 2e-4, 0}, 1e-4, false},
        PairTestCase{"ParallelJustInside", {0, 0, 0}, {1, 0, 0}, {0, 0, 5e-5}, {3, 0, 5e-5}, 1e-4, true},
        PairTestCase{"Crossing", {0, 0, 0}, {1, 0, 0}, {0, -1, 0}, {1, 1, 0}, 1e-4, false},
        // Parallel within the tolerance (a sine of 5e-5) and one end on the
        // line: the other end is half a unit off it.
        PairTestCase{"StartsOnTheLineEndsOff", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1e4, 0.5, 0}, 1e-4, false},
        PairTestCase{"StartsOffTheLineEndsOn", {0, 0, 0}, {1, 0, 0}, {1e4, 0.5, 0}, {2, 0, 0}, 1e-4, false},
        PairTestCase{"WideToleranceEndBeyondIt", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 3, 0}, 2.0, false},
        PairTestCase{"WideToleranceEndWithinIt", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 1.5, 0}, 2.0, true},
        PairTestCase{"ZeroTolerance", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, 0.0, false},
        PairTestCase{"NegativeTolerance", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, -1e-4, true},
        // A zero-length edge: its point must lie on the other edge's line.
        PairTestCase{"PointOnTheLine", {2, 0, 0}, {2, 0, 0}, {0, 0, 0}, {1, 0, 0}, 1e-4, true},
        PairTestCase{"PointOffTheLine", {2, 1, 0}, {2, 1, 0}, {0, 0, 0}, {1, 0, 0}, 1e-4, false},
        PairTestCase{"SecondIsAPointOnTheLine", {0, 0, 0}, {1, 0, 0}, {7, 0, 0}, {7, 0, 0}, 1e-4, true},
        PairTestCase{"TwoPointsApart", {0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}, 1e-4, false},
        PairTestCase{"TwoPointsTogether", {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, 1e-4, true},
        PairTestCase{"NaN", {0, 0, 0}, {1, 0, 0}, {kNaN, 0, 0}, {1, 0, 0}, 1e-4, false}),
    case_name);

using Coplanar = EdgePair<&Edge::is_coplanar>;
TEST_P(Coplanar, TripleProductBelowTheTolerance) { check(); }

// For Skew the directions are (1, 0, 0) and (0, 1, 0), their cross product is (0, 0, 1), and its
// dot product with the offset (0, 1, 1) is 1: above 1e-4 but below 1.5. Unlike the parallel and
// collinear tests, a negative tolerance is not taken by its size here: -1.0 rejects even edges in
// one plane.
INSTANTIATE_TEST_SUITE_P(
    Edges, Coplanar,
    ::testing::Values(PairTestCase{"InOnePlane", {0, 0, 0}, {1, 0, 0}, {3, 4, 0}, {-1, 7, 0}, 1e-4, true},
                      // The triple product of the skew pair is 1: a volume-like bound.
                      PairTestCase{"Skew", {0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {0, 2, 1}, 1e-4, false},
                      PairTestCase{"SkewWithinAWideBound", {0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {0, 2, 1}, 1.5, true},
                      PairTestCase{"ZeroTolerance", {0, 0, 0}, {1, 0, 0}, {3, 4, 0}, {-1, 7, 0}, 0.0, false},
                      PairTestCase{"NegativeTolerance", {0, 0, 0}, {1, 0, 0}, {3, 4, 0}, {-1, 7, 0}, -1.0, false},
                      PairTestCase{"NaN", {0, 0, 0}, {1, 0, 0}, {kNaN, 4, 0}, {-1, 7, 0}, 1e-4, false}),
    case_name);

}  // namespace
