// The Edge class.
#include "binding/method.h"

namespace vf::py {

const ClassSpec& edge_class() {
    static const ClassSpec spec{"Edge", "Python wrapper for Edge", sizeof(EntityObject), nullptr, nullptr, nullptr, {}};
    return spec;
}

}  // namespace vf::py
