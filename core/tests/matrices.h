// Matrices for the transform and matrix tests.
#pragma once

#include "geometry/matrix_util.h"

namespace vf::testing {

inline Matrix4 translation(double x, double y, double z) {
    Matrix4 m = MatrixUtil::identity();
    m[3] = x;
    m[7] = y;
    m[11] = z;
    return m;
}

}  // namespace vf::testing
