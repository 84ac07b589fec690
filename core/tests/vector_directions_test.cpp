// Compass names and angles, azimuth and altitude, and the rotation that aligns
// one direction with another.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "utilities/vec3.h"
#include "vector/vector_directions.h"

using namespace vf;
namespace vm = vf::VectorMath;

namespace {

// Checks direction helpers in a frame where x is east, y is north and z is up, with angles in
// degrees. Names and angles come from tables of cases, each row run as its own test. Alignment
// matrices are compared entry by entry where the result is exact, and otherwise by what a rotation
// must do: have determinant 1, carry one unit direction onto the other and move nothing.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct CompassCase {
    // A plain vector instead of a Point3, so that rows can hold the wrong number of components; 0,
    // 2 and 4 of them yield no name.
    std::vector<double> v;
    double tolerance;
    const char* name;  // nullptr: no name
};

class CompassDirection : public ::testing::TestWithParam<CompassCase> {};

TEST_P(CompassDirection, NamesTheSnappedUnitDirection) {
    const CompassCase& c = GetParam();
    const std::optional<std::string> name = vm::compass_direction(c.v, c.tolerance);
    if (!c.name) {
        EXPECT_FALSE(name.has_value());
        return;
    }
    // Stops the test here, since reading an empty optional on the next line would be undefined.
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(*name, c.name);
}

// Origin is decided before normalising, with the tolerance included: 0.0001 is still Origin while
// 0.00011 is East. After that, a component beyond the tolerance counts as a full step, however
// small its share: (-1, 3, 0) normalises to about (-0.32, 0.95, 0) and is Northwest, not North.
INSTANTIATE_TEST_SUITE_P(
    Vectors, CompassDirection,
    ::testing::Values(CompassCase{{0, 0, 0}, 1e-4, "Origin"}, CompassCase{{0.0001, 0, 0}, 1e-4, "Origin"},
                      CompassCase{{0.00005, 0, 0}, 1e-4, "Origin"}, CompassCase{{0.00011, 0, 0}, 1e-4, "East"},
                      // The normalised components decide: y / length is about 0.24 here.
                      CompassCase{{0.0002, 0.00005, 0}, 1e-4, "Northeast"},
                      CompassCase{{1, 1, 0}, 1e-4, "Northeast"}, CompassCase{{1, 1, 1}, 1e-4, "Up_Northeast"},
                      CompassCase{{0, 0, -3}, 1e-4, "Down"}, CompassCase{{1, -1, -1}, 1e-4, "Down_Southeast"},
                      CompassCase{{1, 0.00001, 0}, 1e-4, "East"}, CompassCase{{-2, 0, 5}, 1e-4, "Up_West"},
                      CompassCase{{-1, -1, 0}, 1e-4, "Southwest"}, CompassCase{{-1, 3, 0}, 1e-4, "Northwest"},
                      CompassCase{{0, -1, 0}, 1e-4, "South"}, CompassCase{{1, 1, 1}, 0.6, ""},
                      CompassCase{{kNaN, 1, 0}, 1e-4, ""}, CompassCase{{1, 2}, 1e-4, nullptr},
                      CompassCase{{1, 2, 3, 4}, 1e-4, nullptr}, CompassCase{{}, 1e-4, nullptr}));

TEST(CompassNames, TwentySevenInTheirOrderEveryNameReachable) {
    const auto& names = vm::compass_names();
    EXPECT_STREQ(names[0], "Origin");
    EXPECT_STREQ(names[3], "North");
    EXPECT_STREQ(names[10], "Northwest");
    EXPECT_STREQ(names[11], "Up_North");
    EXPECT_STREQ(names[26], "Down_Northwest");
    std::vector<std::string> reached;
    // The 3 x 3 x 3 = 27 sign triples cover every combination of steps, (0, 0, 0) giving Origin.
    // The search below then fails for a name in the table that no direction produces.
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            for (int z = -1; z <= 1; ++z) {
                const std::vector<double> v{double(x), double(y), double(z)};
                reached.push_back(*vm::compass_direction(v, 1e-4));
            }
    for (const char* name : names) EXPECT_NE(std::find(reached.begin(), reached.end(), name), reached.end()) << name;
}

struct AngleCase {
    Point3 v;
    double compass, altitude;
};

class CompassAngle : public ::testing::TestWithParam<AngleCase> {};

TEST_P(CompassAngle, ClockwiseFromNorthAndAltitudeAboveTheHorizon) {
    const AngleCase& c = GetParam();
    EXPECT_DOUBLE_EQ(vm::compass_angle(c.v), c.compass);
    // The azimuth has to agree with compass_angle, so both are held to the same expected value.
    const auto [azimuth, altitude] = vm::azimuth_altitude(c.v);
    EXPECT_DOUBLE_EQ(azimuth, c.compass);
    EXPECT_DOUBLE_EQ(altitude, c.altitude);
}

// Vertical and zero vectors have no heading, and their compass angle is fixed at 0. For (1, 0, 1)
// the rise equals the horizontal length, hence altitude 45.
INSTANTIATE_TEST_SUITE_P(Vectors, CompassAngle,
                         ::testing::Values(AngleCase{{0, 1, 0}, 0, 0}, AngleCase{{1, 0, 0}, 90, 0},
                                           AngleCase{{0, -1, 0}, 180, 0}, AngleCase{{-1, 0, 0}, 270, 0},
                                           AngleCase{{1, 1, 0}, 45, 0}, AngleCase{{0, 0, 1}, 0, 90},
                                           AngleCase{{0, 0, -2}, 0, -90}, AngleCase{{1, 0, 1}, 90, 45},
                                           AngleCase{{0, 0, 0}, 0, 0}));

TEST(CompassAngle, JustWestOfNorthIsJustBelow360) {
    // The raw angle is about -5.7e-8 degrees. It must wrap to just under 360, neither staying
    // negative nor being rounded to 0 or 360.
    const double a = vm::compass_angle({-1e-9, 1, 0});
    EXPECT_LT(a, 360.0);
    EXPECT_GT(a, 359.9999);
}

TEST(ByAzimuthAltitude, UnitVectorUnrounded) {
    // The cosine of 90 degrees is not exactly zero in doubles, because pi / 2 is rounded. The
    // exact comparison keeps that 6.1e-17, so snapping small components to zero would fail here.
    EXPECT_EQ(vm::by_azimuth_altitude(90, 0), (Point3{1.0, 6.123233995736766e-17, 0.0}));
    EXPECT_EQ(vm::by_azimuth_altitude(0, 90), (Point3{0.0, 6.123233995736766e-17, 1.0}));
}

Point3 apply3(const Matrix4& m, Point3 p) { return MatrixUtil::apply(m, p); }

// Expands along the first row of the upper-left 3 x 3 block, entry (r, c) being m[4 * r + c]. A
// rotation gives +1, a mirror -1.
double determinant3(const Matrix4& m) {
    return m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
           m[2] * (m[4] * m[9] - m[5] * m[8]);
}

// The default margin is wider than the 1e-9 tilt in the last alignment pair, so treating that pair
// as exactly opposite also passes.
void expect_near(Point3 a, Point3 b, double eps = 1e-8) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(AlignmentMatrix, QuarterTurnAndIdentities) {
    const Matrix4 m = vm::alignment_matrix({1, 0, 0}, {0, 1, 0});
    // Stored row by row: the first column (0, 1, 0) is the image of the x axis. Transposed, the
    // matrix would turn the other way.
    const Matrix4 expected{0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], expected[i]) << i;
    // Only directions count, so lengths 2 and 5 along one axis need no turn. A zero vector has no
    // direction, and the result is again the identity.
    EXPECT_EQ(vm::alignment_matrix({0, 0, 2}, {0, 0, 5}), MatrixUtil::identity());
    EXPECT_EQ(vm::alignment_matrix({0, 0, 0}, {1, 0, 0}), MatrixUtil::identity());
    EXPECT_EQ(vm::alignment_matrix({1, 0, 0}, {0, 0, 0}), MatrixUtil::identity());
}

class AlignmentMatrix : public ::testing::TestWithParam<std::pair<Point3, Point3>> {};

// A proper rotation (no mirror) that maps the unit direction of a onto that of b.
TEST_P(AlignmentMatrix, RotatesTheFirstDirectionOntoTheSecond) {
    const auto [a, b] = GetParam();
    const Matrix4 m = vm::alignment_matrix(a, b);
    EXPECT_NEAR(determinant3(m), 1.0, 1e-12);
    // Both sides are normalised because a rotation keeps lengths: (1, 2, 3) could never land on
    // the shorter (-3, 0.5, 2) itself.
    expect_near(apply3(m, vec::normalize_or_zero(a)), vec::normalize_or_zero(b));
    // Entries 3, 7 and 11 hold the translation, which must be exactly zero.
    for (int r = 0; r < 3; ++r) EXPECT_EQ(m[4 * r + 3], 0.0);
    EXPECT_EQ(m[15], 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, AlignmentMatrix,
    ::testing::Values(std::pair{Point3{1, 0, 0}, Point3{0, 1, 0}}, std::pair{Point3{1, 2, 3}, Point3{-3, 0.5, 2}},
                      std::pair{Point3{0, 0, 1}, Point3{1, 1, -1}},
                      // Opposite directions: a half turn, never a mirror.
                      std::pair{Point3{1, 0, 0}, Point3{-2, 0, 0}}, std::pair{Point3{0, 0, 1}, Point3{0, 0, -3}},
                      std::pair{Point3{1, 1, 0}, Point3{-1, -1, 0}}, std::pair{Point3{1, -2, 3}, Point3{-1, 2, -3}},
                      std::pair{Point3{0, 1, 0}, Point3{0, -1, 1e-9}}));

TEST(AlignmentMatrix, OppositeHorizontalDirectionsTurnAboutTheVertical) {
    // Opposite vectors have a zero cross product, which leaves the axis open. A half turn about y
    // would also take x to -x but would flip z, so the exact matrix pins the axis to z.
    const Matrix4 m = vm::alignment_matrix({1, 0, 0}, {-2, 0, 0});
    const Matrix4 half_turn_about_z{-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], half_turn_about_z[i]) << i;
    // Up stays up for any horizontal direction.
    expect_near(apply3(vm::alignment_matrix({3, -4, 0}, {-3, 4, 0}), {0, 0, 1}), {0, 0, 1});
}

}  // namespace
