// The Vector class.
#include "binding/method.h"

namespace vf::py {

const ClassSpec& vector_class() {
    static const ClassSpec spec{"Vector", nullptr, sizeof(PyObject), nullptr, nullptr, nullptr, {}};
    return spec;
}

}  // namespace vf::py
