// The Matrix class.
#include "binding/method.h"

namespace vf::py {

const ClassSpec& matrix_class() {
    static const ClassSpec spec{"Matrix", "Python wrapper for Matrix utility class", sizeof(PyObject), nullptr, nullptr, nullptr, {}};
    return spec;
}

}  // namespace vf::py
