// The Graph class.
#include "binding/method.h"

namespace vf::py {

const ClassSpec& graph_class() {
    static const ClassSpec spec{"Graph", "Python wrapper for Graph utility class", sizeof(PyObject), nullptr, nullptr, nullptr, {}};
    return spec;
}

}  // namespace vf::py
