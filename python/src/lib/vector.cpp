// The Vector class.
#include "binding/method.h"

namespace vf::py {

const ClassSpec& vector_class() {
    static const ClassSpec spec{
        .name = "Vector",
        .basicsize = sizeof(PyObject),
        .methods = {},
    };
    return spec;
}

}  // namespace vf::py
