// The 4x4 matrix product and its application to points.
#include <gtest/gtest.h>

#include "geometry/matrix_util.h"
#include "matrices.h"

using namespace vf;
using namespace vf::testing;

namespace {

TEST(MatrixUtil, ProductAppliesTheRightFactorFirst) {
    Matrix4 m{};
    for (int i = 0; i < 16; ++i) m[i] = i * 0.5 - 3;
    EXPECT_EQ(MatrixUtil::multiply(MatrixUtil::identity(), m), m);
    EXPECT_EQ(MatrixUtil::multiply(m, MatrixUtil::identity()), m);
    EXPECT_EQ(MatrixUtil::multiply(translation(1, 2, 3), translation(-4, 5, 0.5)), translation(-3, 7, 3.5));

    Matrix4 scale = MatrixUtil::identity();
    scale[0] = scale[5] = scale[10] = 2;
    // scale . translation: translate first, then scale.
    Matrix4 st = MatrixUtil::multiply(scale, translation(1, 0, 0));
    EXPECT_EQ(MatrixUtil::apply(st, {1, 1, 1}), (Point3{4, 2, 2}));
}

}  // namespace
