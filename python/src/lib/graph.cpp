// The Graph class.
#include "binding/method.h"

namespace vf::py {

const ClassSpec& graph_class() {
    static const ClassSpec spec{
        .name = "Graph",
        .doc = "Python wrapper for Graph utility class",
        .basicsize = sizeof(PyObject),
        .methods = {},
    };
    return spec;
}

}  // namespace vf::py
