/*
 * Multiplies 4x4 matrices row by column and carries points through them, with a fourth coordinate
 * of 1 that lets the last column shift the point.
 */
#include "geometry/matrix_util.h"

#include <cmath>

namespace vf::MatrixUtil {

Matrix4 identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

Matrix4 multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 out{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += a[4 * i + k] * b[4 * k + j];
            out[4 * i + j] = sum;
        }
    return out;
}

Point3 apply(const Matrix4& m, Point3 p) {
    auto row = [&](int r) { return ((m[4 * r] * p.x + m[4 * r + 1] * p.y) + m[4 * r + 2] * p.z) + m[4 * r + 3]; };
    double x = row(0), y = row(1), z = row(2);
    // A last row of (0, 0, 0, 2) gives w = 2 and halves the point; negative weights divide as
    // well, and a NaN weight fails the test below.
    const double w = row(3);
    // Affine matrices give w = 1; a (near) zero weight leaves the point undivided.
    if (std::fabs(w) > 1e-10) {
        x /= w;
        y /= w;
        z /= w;
    }
    return {x, y, z};
}

}  // namespace vf::MatrixUtil
