// The Face class.
#include "binding/method.h"

namespace vf::py {

const ClassSpec& face_class() {
    static const ClassSpec spec{"Face", "Python wrapper for Face", sizeof(EntityObject), nullptr, nullptr, nullptr, {}};
    return spec;
}

}  // namespace vf::py
