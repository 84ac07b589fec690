// Building and combining 4x4 matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/matrix_build.h"
#include "utilities/vec3.h"

using namespace vf;
using namespace vf::MatrixUtil;

namespace {

// The tolerance is absolute and per coordinate. It absorbs the rounding left by sines and cosines,
// such as the 6e-17 that stands for cos 90, for results of magnitude around 1.
void expect_near(Point3 a, Point3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-15);
    EXPECT_NEAR(a.y, b.y, 1e-15);
    EXPECT_NEAR(a.z, b.z, 1e-15);
}

TEST(MatrixBuild, TranslationAndScalingDefaultsGiveTheIdentity) {
    EXPECT_EQ(translation(0, 0, 0), identity());
    EXPECT_EQ(scaling(1, 1, 1), identity());
    const Matrix4 t = translation(1, 2, 3);
    // Row-major storage: the offsets are the last entries of the first three rows, at 3, 7 and 11.
    EXPECT_EQ(t[3], 1.0);
    EXPECT_EQ(t[7], 2.0);
    EXPECT_EQ(t[11], 3.0);
    EXPECT_EQ(apply(scaling(2, 1, 1), {1, 1, 1}), (Point3{2, 1, 1}));
}

TEST(MatrixBuild, RotationAboutZByAQuarterTurn) {
    const Matrix4 m = rotation(0, 0, 90);
    // Compared exactly, so the tiny cosine must stay as computed and not be snapped to 0.
    const Matrix4 expected{6.123233995736766e-17, -1, 0, 0, 1, 6.123233995736766e-17, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], expected[i]) << i;
}

TEST(MatrixBuild, RotationTurnsAboutXFirstThenYThenZ) {
    // The x turn leaves (1, 0, 0) where it is, then the z turn takes it to (0, 1, 0).
    expect_near(apply(rotation(90, 0, 90), {1, 0, 0}), {0, 1, 0});
    // The other order would give (0, 0, 1).
    expect_near(apply(multiply(rotation(90, 0, 0), rotation(0, 0, 90)), {1, 0, 0}), {0, 0, 1});
    expect_near(apply(rotation(0, 90, 0), {1, 0, 0}), {0, 0, -1});
}

TEST(MatrixBuild, ProductAppliesTheRightFactorFirst) {
    // ts scales first, so its offset stays 1; st translates first, so the offset is doubled to 2.
    const Matrix4 ts = multiply(translation(1, 0, 0), scaling(2, 2, 2));
    const Matrix4 st = multiply(scaling(2, 2, 2), translation(1, 0, 0));
    EXPECT_EQ(ts[3], 1.0);
    EXPECT_EQ(st[3], 2.0);
    EXPECT_EQ(multiply(translation(1, 2, 3), translation(4, 5, 6)), translation(5, 7, 9));
}

TEST(MatrixBuild, AddSubtractTranspose) {
    const Matrix4 t = translation(1, 2, 3);
    // Matrix4{} is all zeros, not the identity.
    EXPECT_EQ(subtract(t, t), Matrix4{});
    const Matrix4 sum = add(t, identity());
    EXPECT_EQ(sum[0], 2.0);
    EXPECT_EQ(sum[3], 1.0);
    const Matrix4 tr = transpose(t);
    // Transposing moves the offsets from the last column to the bottom row, indices 12 to 14.
    EXPECT_EQ(tr[12], 1.0);
    EXPECT_EQ(tr[13], 2.0);
    EXPECT_EQ(tr[14], 3.0);
    EXPECT_EQ(transpose(tr), t);
}

TEST(MatrixBuild, ScalingAboutAnOriginKeepsItFixed) {
    EXPECT_EQ(scaling_about({5, -2, 7}, 1, 1, 1), identity());
    const Matrix4 m = scaling_about({1, 2, 3}, 2, 3, -1);
    EXPECT_EQ(apply(m, {1, 2, 3}), (Point3{1, 2, 3}));
    // The offset from the origin, (1, 1, 1), scales to (2, 3, -1); adding (1, 2, 3) back gives (3,
    // 5, 2).
    EXPECT_EQ(apply(m, {2, 3, 4}), (Point3{3, 5, 2}));
    // Zero flattens onto the origin's plane.
    EXPECT_EQ(apply(scaling_about({0, 0, 4}, 1, 1, 0), {1, 1, 9}), (Point3{1, 1, 4}));
}

TEST(MatrixBuild, AxisRotationByZeroIsExactlyTheIdentity) {
    const Point3 p{0.1, -7.3, 1e8};
    // The squared length of the last axis underflows to 0, yet it must still count as a direction.
    // Exact equality also requires the centre's offset to cancel without residue, even beside a
    // coordinate of 1e8.
    for (Point3 axis : {Point3{0, 0, 1}, Point3{-1, 2, -3}, Point3{1e-300, 0, 0}}) {
        const Matrix4 m = *axis_rotation({3.3, -1.7, 2.2}, axis, 0.0);
        EXPECT_EQ(apply(m, p), p);
    }
}

TEST(MatrixBuild, AxisRotationFollowsTheRightHandRule) {
    // A quarter turn about z: x is cos(pi / 2) in 64-bit floats, not 0.
    const Point3 q = apply(*axis_rotation({}, {0, 0, 1}, 90), {1, 0, 0});
    // The expected value repeats the degree-to-radian product, so the comparison holds to the last
    // bit.
    EXPECT_EQ(q.x, std::cos(90 * 0.017453292519943295));
    EXPECT_GT(q.x, 0.0);
    EXPECT_EQ(q.y, 1.0);
    expect_near(apply(*axis_rotation({}, {1, 0, 0}, 90), {0, 1, 0}), {0, 0, 1});
    expect_near(apply(*axis_rotation({}, {0, 1, 0}, 90), {0, 0, 1}), {1, 0, 0});
    // About a line through (1, 1, 0): that point stays, (2, 1, 0) goes to (1, 2, 0).
    const Matrix4 m = *axis_rotation({1, 1, 0}, {0, 0, 2}, 90);
    // The axis has length 2, which must not scale the result.
    expect_near(apply(m, {1, 1, 5}), {1, 1, 5});
    // Relative to the line the point is (1, 0), which turns to (0, 1).
    expect_near(apply(m, {2, 1, 0}), {1, 2, 0});
    // A third of a turn about the diagonal cycles the axes.
    expect_near(apply(*axis_rotation({}, {1, 1, 1}, 120), {1, 0, 0}), {0, 1, 0});
}

TEST(MatrixBuild, AxisWithoutDirectionGivesNoRotation) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One NaN or infinite component is enough to refuse the axis, even beside finite ones.
    for (Point3 axis : {Point3{0, 0, 0}, Point3{-0.0, 0, 0}, Point3{nan, 0, 1}, Point3{inf, 0, 0}, Point3{1, -inf, 0}}) {
        EXPECT_FALSE(axis_rotation({}, axis, 30).has_value());
        EXPECT_FALSE(unit_axis(axis).has_value());
    }
}

TEST(MatrixBuild, EveryFiniteNonZeroAxisHasADirection) {
    // Squared lengths that overflow, underflow or are subnormal.
    for (double k : {1e200, 1e-200, 4.9e-324, 1.7e308}) {
        // With a single non-zero component the result must be exactly -1, at both ends of the
        // double range.
        const Point3 n = *unit_axis({0, -k, 0});
        EXPECT_EQ(n.x, 0.0);
        EXPECT_EQ(n.y, -1.0);
        EXPECT_EQ(n.z, 0.0);
    }
    // Each square overflows, though the true length, about 1.4e300, is finite.
    const Point3 n = *unit_axis({1e300, 1e300, 0});
    EXPECT_NEAR(n.x, std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(n.y, std::sqrt(0.5), 1e-15);
    // An ordinary axis is normalised as normalize_or_zero does, to the last bit.
    EXPECT_EQ(*unit_axis({1, 0, 1}), vec::normalize_or_zero({1, 0, 1}));
}

}  // namespace
