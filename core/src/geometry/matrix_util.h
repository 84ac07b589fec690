// 4x4 matrices of 64-bit floats, row-major (m[r][c] at 4*r + c). A point is
// the column (x, y, z, 1); the translation sits in the last column.
#pragma once

#include <array>

#include "utilities/point3.h"

namespace vf {

using Matrix4 = std::array<double, 16>;

namespace MatrixUtil {

Matrix4 identity();
// a . b: applied to a column point, b acts first, then a.
Matrix4 multiply(const Matrix4& a, const Matrix4& b);
// The point through the matrix, divided by the weight w only when |w| > 1e-10.
Point3 apply(const Matrix4& m, Point3 p);

}  // namespace MatrixUtil
}  // namespace vf
