// The Cell class.
#include "binding/method.h"

namespace vf::py {

const ClassSpec& cell_class() {
    static const ClassSpec spec{"Cell", "Python wrapper for Cell", sizeof(EntityObject), nullptr, nullptr, nullptr, {}};
    return spec;
}

}  // namespace vf::py
