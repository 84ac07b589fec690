// Building and combining 4x4 matrices (the conventions of matrix_util.h).
#pragma once

#include "utilities/matrix_util.h"

namespace vf::MatrixUtil {

// The identity with tx, ty, tz in the last column.
Matrix4 translation(double tx, double ty, double tz);
Matrix4 scaling(double sx, double sy, double sz);
// Euler angles in degrees, applied to a column point about x first, then y,
// then z, each counterclockwise seen from the positive axis: (Rz . Ry) . Rx.
Matrix4 rotation(double rx, double ry, double rz);

Matrix4 add(const Matrix4& a, const Matrix4& b);
Matrix4 subtract(const Matrix4& a, const Matrix4& b);
Matrix4 transpose(const Matrix4& m);

}  // namespace vf::MatrixUtil
