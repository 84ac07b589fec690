/*
 * Fills 4x4 row-major matrices entry by entry for shifts, scalings and turns, and combines them
 * entrywise. Only the three-angle turn goes through multiply; the forms about a point write their
 * last column directly so that this point stays fixed. The turn about an axis first gets a unit
 * vector from unit_axis and gives nothing when that fails.
 */
#include "geometry/matrix_build.h"

#include <algorithm>
#include <cmath>

#include "geometry/angles.h"
#include "utilities/vec3.h"

namespace vf::MatrixUtil {

namespace {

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
    return multiply(multiply(z, y), x);
}

Matrix4 scaling_about(Point3 o, double sx, double sy, double sz) {
    // With o.x = 10 and sx = 2 the shift is -10: x = 10 stays at 10, and 11 goes to 12.
    return {sx, 0, 0, (1 - sx) * o.x, 0, sy, 0, (1 - sy) * o.y, 0, 0, sz, (1 - sz) * o.z, 0, 0, 0, 1};
}

std::optional<Point3> unit_axis(Point3 a) {
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z)) return std::nullopt;
    Point3 n = vec::normalize_or_zero(a);
    // All zeros here means a zero axis or a length that could not be used; (3e200, 4e200, 0)
    // becomes (0.75, 1, 0) below and ends as (0.6, 0.8, 0).
    if (n.x != 0 || n.y != 0 || n.z != 0) return n;
    const double big = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)});
    if (big == 0) return std::nullopt;
    // Divided, not multiplied by 1 / big, which overflows for a subnormal big.
    return vec::normalize_or_zero({a.x / big, a.y / big, a.z / big});
}

std::optional<Matrix4> axis_rotation(Point3 o, Point3 axis, double degrees) {
    const std::optional<Point3> unit = unit_axis(axis);
    if (!unit) return std::nullopt;
    const Point3 n = *unit;
    const double theta = degrees * kRadians;
    const double s = std::sin(theta), c = std::cos(theta), t = 1 - c;
    // These entries form a rotation only for a unit n. For n = (0, 0, 1) and 90 degrees, r01 = -1
    // and r10 = 1, so +x turns to +y.
    const double r00 = t * n.x * n.x + c, r01 = t * n.x * n.y - s * n.z, r02 = t * n.x * n.z + s * n.y;
    const double r10 = t * n.x * n.y + s * n.z, r11 = t * n.y * n.y + c, r12 = t * n.y * n.z - s * n.x;
    const double r20 = t * n.x * n.z - s * n.y, r21 = t * n.y * n.z + s * n.x, r22 = t * n.z * n.z + c;
    return Matrix4{r00, r01, r02, o.x - (r00 * o.x + r01 * o.y + r02 * o.z),
                   r10, r11, r12, o.y - (r10 * o.x + r11 * o.y + r12 * o.z),
                   r20, r21, r22, o.z - (r20 * o.x + r21 * o.y + r22 * o.z),
                   0,   0,   0,   1};
}

// The last row is summed too: two affine matrices give w = 2, so apply returns the midpoint of
// their two images.
Matrix4 add(const Matrix4& a, const Matrix4& b) {
    return elementwise(a, b, [](double p, double q) { return p + q; });
}

// Two affine matrices leave w = 0, so apply skips its division and returns the difference of their
// images.
Matrix4 subtract(const Matrix4& a, const Matrix4& b) {
    return elementwise(a, b, [](double p, double q) { return p - q; });
}

Matrix4 transpose(const Matrix4& m) {
    Matrix4 t{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) t[4 * i + j] = m[4 * j + i];
    return t;
}

}  // namespace vf::MatrixUtil
