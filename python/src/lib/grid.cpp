// The Grid class.
#include "binding/method.h"

namespace vf::py {

const ClassSpec& grid_class() {
    static const ClassSpec spec{"Grid", "Python wrapper for Grid utility class", sizeof(PyObject), nullptr, nullptr, nullptr, {}};
    return spec;
}

}  // namespace vf::py
