// Building and combining 4x4 matrices.
#include <gtest/gtest.h>

#include "utilities/matrix_build.h"

using namespace vf;
using namespace vf::MatrixUtil;

namespace {

void expect_near(Point3 a, Point3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-15);
    EXPECT_NEAR(a.y, b.y, 1e-15);
    EXPECT_NEAR(a.z, b.z, 1e-15);
}

TEST(MatrixBuild, TranslationAndScalingDefaultsGiveTheIdentity) {
    EXPECT_EQ(translation(0, 0, 0), identity());
    EXPECT_EQ(scaling(1, 1, 1), identity());
    const Matrix4 t = translation(1, 2, 3);
    EXPECT_EQ(t[3], 1.0);
    EXPECT_EQ(t[7], 2.0);
    EXPECT_EQ(t[11], 3.0);
    EXPECT_EQ(apply(scaling(2, 1, 1), {1, 1, 1}), (Point3{2, 1, 1}));
}

TEST(MatrixBuild, RotationAboutZByAQuarterTurn) {
    const Matrix4 m = rotation(0, 0, 90);
    const Matrix4 expected{6.123233995736766e-17, -1, 0, 0, 1, 6.123233995736766e-17, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], expected[i]) << i;
}

TEST(MatrixBuild, RotationTurnsAboutXFirstThenYThenZ) {
    expect_near(apply(rotation(90, 0, 90), {1, 0, 0}), {0, 1, 0});
    // The other order would give (0, 0, 1).
    expect_near(apply(multiply(rotation(90, 0, 0), rotation(0, 0, 90)), {1, 0, 0}), {0, 0, 1});
    expect_near(apply(rotation(0, 90, 0), {1, 0, 0}), {0, 0, -1});
}

TEST(MatrixBuild, ProductAppliesTheRightFactorFirst) {
    const Matrix4 ts = multiply(translation(1, 0, 0), scaling(2, 2, 2));
    const Matrix4 st = multiply(scaling(2, 2, 2), translation(1, 0, 0));
    EXPECT_EQ(ts[3], 1.0);
    EXPECT_EQ(st[3], 2.0);
    EXPECT_EQ(multiply(translation(1, 2, 3), translation(4, 5, 6)), translation(5, 7, 9));
}

TEST(MatrixBuild, AddSubtractTranspose) {
    const Matrix4 t = translation(1, 2, 3);
    EXPECT_EQ(subtract(t, t), Matrix4{});
    const Matrix4 sum = add(t, identity());
    EXPECT_EQ(sum[0], 2.0);
    EXPECT_EQ(sum[3], 1.0);
    const Matrix4 tr = transpose(t);
    EXPECT_EQ(tr[12], 1.0);
    EXPECT_EQ(tr[13], 2.0);
    EXPECT_EQ(tr[14], 3.0);
    EXPECT_EQ(transpose(tr), t);
}

}  // namespace
