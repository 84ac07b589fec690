// The Matrix class.
#include "binding/method.h"

namespace vf::py {

const ClassSpec& matrix_class() {
    static const ClassSpec spec{
        .name = "Matrix",
        .doc = "Python wrapper for Matrix utility class",
        .basicsize = sizeof(PyObject),
        .methods = {},
    };
    return spec;
}

}  // namespace vf::py
