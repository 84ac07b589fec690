// The Shell class.
#include "binding/dictionary_family.h"
#include "binding/method.h"

namespace vf::py {

const ClassSpec& shell_class() {
    static const ClassSpec spec{"Shell", "Python wrapper for Shell", sizeof(EntityObject), nullptr, nullptr, nullptr, {dictionary_family<TopologyKind::Shell>()}};
    return spec;
}

}  // namespace vf::py
