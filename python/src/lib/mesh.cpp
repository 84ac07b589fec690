// The Mesh class.
#include "binding/method.h"

namespace vf::py {

const ClassSpec& mesh_class() {
    static const ClassSpec spec{"Mesh", "Mesh generation", sizeof(PyObject), nullptr, nullptr, nullptr, {}};
    return spec;
}

}  // namespace vf::py
