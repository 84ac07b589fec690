// The Shell class.
#include "binding/method.h"

namespace vf::py {

const ClassSpec& shell_class() {
    static const ClassSpec spec{"Shell", "Python wrapper for Shell", sizeof(EntityObject), nullptr, nullptr, nullptr, {}};
    return spec;
}

}  // namespace vf::py
