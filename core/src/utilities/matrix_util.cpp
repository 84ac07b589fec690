/*
 * Every function here throws KernelError without reading its arguments, so no result ever comes
 * back.
 */
#include "matrix_util.h"

namespace vf::MatrixUtil {

Matrix4 identity() { throw KernelError("not implemented"); }
Matrix4 multiply(const Matrix4&, const Matrix4&) { throw KernelError("not implemented"); }
Point3 apply(const Matrix4&, Point3) { throw KernelError("not implemented"); }

}  // namespace vf::MatrixUtil
