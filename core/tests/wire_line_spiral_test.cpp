// Open wires from formulas: the straight line and the conical helix.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shape_test_util.h"
#include "shapes/shape_build.h"
#include "shapes/wire_line_spiral.h"

using namespace vf;
using namespace vf::test;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct LineCase {
    // Becomes the suffix of the test's name, so it must be unique within the table and hold only
    // letters, digits and underscores.
    const char* name;
    Point3 origin;
    double length;
    Point3 direction;
    Point3 end;
};

class Line : public ::testing::TestWithParam<LineCase> {};

TEST_P(Line, TwoNewVerticesOneEdgeOpen) {
    const LineCase& c = GetParam();
    TopologyStore s;
    // A vertex is put at the very place where the line starts, before the counts are taken. The
    // line still has to make two vertices of its own instead of reusing this one.
    const VertexHandle origin = s.add_vertex(c.origin.x, c.origin.y, c.origin.z);
    const Counts before = s.stats();
    const WireHandle w = Wire::line(s, c.origin, c.length, c.direction);
    EXPECT_EQ(delta(before, s.stats()), counts(2, 1, 1));
    EXPECT_FALSE(Wire::is_closed(s, w));
    const std::vector<VertexHandle> vs = Wire::vertices(s, w);
    ASSERT_EQ(vs.size(), 2u);
    EXPECT_NE(vs[0], origin);  // the caller's vertex is never part of the line
    // The start is compared exactly because it's the given point itself; the end is computed and
    // gets a tolerance.
    EXPECT_EQ(Vertex::point(s, vs[0]), c.origin);
    expect_near(Vertex::point(s, vs[1]), c.end);
}

// The direction gives only the heading: {0, 0, 5} with length 2 moves z from 3 to 5. A zero,
// infinite or NaN direction has no usable unit vector, so the end falls on the start, yet the line
// still has two vertices and one edge.
INSTANTIATE_TEST_SUITE_P(
    Cases, Line,
    ::testing::Values(LineCase{"unit", {0, 0, 0}, 1.0, {1, 0, 0}, {1, 0, 0}},
                      LineCase{"up_from_a_point", {1, 2, 3}, 2.0, {0, 0, 5}, {1, 2, 5}},
                      LineCase{"normalised", {0, 0, 0}, 1.0, {0, 2, 0}, {0, 1, 0}},
                      LineCase{"negative_length", {0, 0, 0}, -1.0, {1, 0, 0}, {-1, 0, 0}},
                      LineCase{"zero_direction", {4, 5, 6}, 3.0, {0, 0, 0}, {4, 5, 6}},
                      LineCase{"infinite_direction", {0, 0, 0}, 3.0, {kInf, 0, 0}, {0, 0, 0}},
                      LineCase{"nan_direction", {0, 0, 0}, 3.0, {kNaN, 0, 0}, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct SpiralTest : ::testing::Test {
    TopologyStore s;
};

TEST_F(SpiralTest, DefaultsMakeTenTurnsOfThirtySixSides) {
    const Counts before = s.stats();
    const WireHandle w = Wire::spiral(s, {0, 0, 0}, 0.05, 0.5, 1.0, 10, 36, false);
    // Ten turns of 36 sides make 360 edges, and an open wire needs one vertex more, 361. After
    // whole turns the angle is back at zero, so the last point lies on the x axis at the end
    // radius.
    EXPECT_EQ(delta(before, s.stats()), counts(361, 360, 1));
    EXPECT_FALSE(Wire::is_closed(s, w));
    const auto p = wire_points(s, w);
    EXPECT_EQ(p.front(), (Point3{0.05, 0, 0}));
    expect_near(p.back(), {0.5, 0, 1.0}, 1e-14);
}

TEST_F(SpiralTest, QuarterTurnsFollowTheFormulaToTheLastBit) {
    const Point3 o{1, 2, 3};
    for (bool clockwise : {false, true}) {
        const auto p = wire_points(s, Wire::spiral(s, o, 0.05, 0.5, 1.0, 1, 4, clockwise));
        ASSERT_EQ(p.size(), 5u);
        for (int k = 0; k <= 4; ++k) {
            const double t = k / 4.0;
            // The grouping of these expressions is part of the check: the results are compared
            // exactly, and another order of the same operations may round differently. For k = 1,
            // t is 0.25 and the radius is 0.45 * 0.25 + 0.05 = 0.1625.
            const double a = (1.0 * 6.283185307179586) * t * (clockwise ? -1.0 : 1.0);
            const double r = (0.5 - 0.05) * t + 0.05;
            EXPECT_EQ(p[k], (Point3{r * std::cos(a) + o.x, r * std::sin(a) + o.y, t * 1.0 + o.z})) << k;
        }
        // A quarter turn lands on +y, or on -y when clockwise.
        EXPECT_NEAR(p[1].y - o.y, (clockwise ? -1 : 1) * (0.05 + 0.45 / 4), 1e-15);
        // Halfway round the radius is 0.275 and the cosine is -1, whichever way the spiral turns.
        EXPECT_NEAR(p[2].x - o.x, -0.275, 1e-15);
    }
}

// With equal radii and no height the last point comes back to the first, apart from rounding. It
// still gets its own vertex, so four sides give five vertices and the wire is not closed.
TEST_F(SpiralTest, ClosedLoopOfEqualRadiiStaysOpen) {
    const WireHandle w = Wire::spiral(s, {0, 0, 0}, 1.0, 1.0, 0.0, 1, 4, false);
    const auto vs = Wire::vertices(s, w);
    ASSERT_EQ(vs.size(), 5u);
    EXPECT_NE(vs.front(), vs.back());
    EXPECT_FALSE(Wire::is_closed(s, w));
}

TEST_F(SpiralTest, ZeroOrHugeSegmentCountsAreRefusedBeforeAnyRecord) {
    const Counts before = s.stats();
    for (auto [turns, sides] : {std::pair<std::uint64_t, std::uint64_t>{0, 36}, {10, 0}, {0, ~0ull}}) {
        // The message tells the two refusals apart, which EXPECT_THROW can't check. Without the
        // ADD_FAILURE a call that throws nothing would pass unnoticed.
        try {
            Wire::spiral(s, {0, 0, 0}, 0.05, 0.5, 1.0, turns, sides, false);
            ADD_FAILURE() << "no refusal";
        } catch (const KernelError& e) {
            EXPECT_STREQ(e.what(), "Wire requires at least 2 vertices");
        }
    }
    // 2^32 * 2^32 wraps to zero in 64 bits: refused as too many, not as too few.
    for (auto [turns, sides] : {std::pair<std::uint64_t, std::uint64_t>{1ull << 32, 1ull << 32}, {10'000, 1'001},
                                {1, shape::kMaxCount}}) {
        // The last pair sits on the boundary: one turn of kMaxCount sides needs kMaxCount + 1
        // points and is refused. The middle pair asks for 10,010,000 sides.
        try {
            Wire::spiral(s, {0, 0, 0}, 0.05, 0.5, 1.0, turns, sides, false);
            ADD_FAILURE() << "no refusal";
        } catch (const KernelError& e) {
            EXPECT_NE(std::string(e.what()).find("exceeds the limit"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(s.stats(), before);
}

}  // namespace
