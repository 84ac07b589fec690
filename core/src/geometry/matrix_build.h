// Building and combining 4x4 matrices (the conventions of matrix_util.h).
#pragma once

#include <optional>

#include "geometry/matrix_util.h"

namespace vf::MatrixUtil {

// The identity with tx, ty, tz in the last column.
Matrix4 translation(double tx, double ty, double tz);
Matrix4 scaling(double sx, double sy, double sz);
// Euler angles in degrees, applied to a column point about x first, then y,
// then z, each counterclockwise seen from the positive axis: (Rz . Ry) . Rx.
Matrix4 rotation(double rx, double ry, double rz);

// A point p goes to o + s * (p - o), axis by axis; the entries are written
// directly, not composed from a translation and a scaling.
Matrix4 scaling_about(Point3 origin, double sx, double sy, double sz);
// The turn by `degrees` about the line through `origin` along `axis`, by the
// right-hand rule: p goes to R * (p - o) + o, entries written directly. Nothing
// when the axis has no direction (zero length, or a component not finite),
// where R would no longer be a rotation.
std::optional<Matrix4> axis_rotation(Point3 origin, Point3 axis, double degrees);
// The axis of axis_rotation as a unit vector, or nothing. A finite axis whose
// squared length overflows or underflows is scaled by its largest component
// first, so every finite non-zero axis has a direction.
std::optional<Point3> unit_axis(Point3 axis);

Matrix4 add(const Matrix4& a, const Matrix4& b);
Matrix4 subtract(const Matrix4& a, const Matrix4& b);
Matrix4 transpose(const Matrix4& m);

}  // namespace vf::MatrixUtil
