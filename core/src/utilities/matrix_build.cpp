/*
 * Builds and combines 4x4 matrices stored row by row, so entry (i, j) sits at index 4 * i + j.
 * Translation and scaling write their sixteen entries directly, rotation chains one matrix per
 * axis through multiply, and add and subtract share a single entry-by-entry loop. No state is kept
 * between calls.
 */
#include "utilities/matrix_build.h"

#include <cmath>

#include "utilities/vector_math.h"

namespace vf::MatrixUtil {

namespace {

using VectorMath::kRadians;

template <class Op>
Matrix4 elementwise(const Matrix4& a, const Matrix4& b, Op op) {
    Matrix4 out{};
    for (int i = 0; i < 16; ++i) out[i] = op(a[i], b[i]);
    return out;
}

}  // namespace

Matrix4 translation(double tx, double ty, double tz) {
    return {1, 0, 0, tx, 0, 1, 0, ty, 0, 0, 1, tz, 0, 0, 0, 1};
}

Matrix4 scaling(double sx, double sy, double sz) { return {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1}; }

Matrix4 rotation(double rx, double ry, double rz) {
    const double sx = std::sin(rx * kRadians), cx = std::cos(rx * kRadians);
    const double sy = std::sin(ry * kRadians), cy = std::cos(ry * kRadians);
    const double sz = std::sin(rz * kRadians), cz = std::cos(rz * kRadians);
    const Matrix4 x{1, 0, 0, 0, 0, cx, -sx, 0, 0, sx, cx, 0, 0, 0, 0, 1};
    const Matrix4 y{cy, 0, sy, 0, 0, 1, 0, 0, -sy, 0, cy, 0, 0, 0, 0, 1};
    const Matrix4 z{cz, -sz, 0, 0, sz, cz, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Column points meet the rightmost factor first, so x must stay last; matrix products do not
    // commute, and another order would change the result.
    return multiply(multiply(z, y), x);
}

Matrix4 add(const Matrix4& a, const Matrix4& b) {
    return elementwise(a, b, [](double p, double q) { return p + q; });
}

Matrix4 subtract(const Matrix4& a, const Matrix4& b) {
    return elementwise(a, b, [](double p, double q) { return p - q; });
}

Matrix4 transpose(const Matrix4& m) {
    Matrix4 t{};
    // With translation(5, 6, 7), the 5 moves from index 3 to index 12.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) t[4 * i + j] = m[4 * j + i];
    return t;
}

}  // namespace vf::MatrixUtil
