// The Matrix class: 4x4 matrices as lists of four rows of four numbers.
#include "binding/method.h"
#include "geometry/matrix_build.h"

namespace vf::py {
namespace {

// Both matrices are converted before either shape is checked (MatrixArg).
Matrix4 add(MatrixArg a, MatrixArg b) { return MatrixUtil::add(a.get(), b.get()); }
// Operands keep the order Python gave them. Unlike a sum, a difference changes sign when they are
// swapped, and a matrix product generally changes too, so neither this wrapper nor multiply may
// exchange a and b.
Matrix4 subtract(MatrixArg a, MatrixArg b) { return MatrixUtil::subtract(a.get(), b.get()); }
Matrix4 multiply(MatrixArg a, MatrixArg b) { return MatrixUtil::multiply(a.get(), b.get()); }
Matrix4 transpose(MatrixArg m) { return MatrixUtil::transpose(m.get()); }

}  // namespace

// Instances would hold nothing beyond the bare object header: matrices travel as plain lists, and
// each method is static. The functions that take a matrix go through the wrappers above, which
// unwrap MatrixArg with get(); the four constructors take none and are registered straight from
// MatrixUtil.
const ClassSpec& matrix_class() {
    // Built on the first call and kept for the life of the process.
    static const ClassSpec spec{
        .name = "Matrix",
        .doc = "Python wrapper for Matrix utility class",
        .basicsize = sizeof(PyObject),
        .methods =
            {
                static_method<MatrixUtil::identity>("Identity()", "Create an identity matrix"),
                static_method<MatrixUtil::translation>("ByTranslation(tx=0.0, ty=0.0, tz=0.0)",
                                                       "Create a translation matrix"),
                static_method<MatrixUtil::rotation>("ByRotation(rx=0.0, ry=0.0, rz=0.0)",
                                                    "Create a rotation matrix from Euler angles (degrees)"),
                static_method<MatrixUtil::scaling>("ByScaling(sx=1.0, sy=1.0, sz=1.0)", "Create a scaling matrix"),
                static_method<add>("Add(a, b)", "Add two matrices"),
                static_method<subtract>("Subtract(a, b)", "Subtract two matrices"),
                static_method<multiply>("Multiply(a, b)", "Multiply two matrices"),
                static_method<transpose>("Transpose(m)", "Transpose a matrix"),
            },
    };
    return spec;
}

}  // namespace vf::py
