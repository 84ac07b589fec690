// The Grid class.
#include "binding/method.h"

namespace vf::py {

const ClassSpec& grid_class() {
    static const ClassSpec spec{
        .name = "Grid",
        .doc = "Python wrapper for Grid utility class",
        .basicsize = sizeof(PyObject),
        .methods = {},
    };
    return spec;
}

}  // namespace vf::py
