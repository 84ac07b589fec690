// The Cell class.
#include "binding/dictionary_family.h"
#include "binding/method.h"

namespace vf::py {

const ClassSpec& cell_class() {
    static const ClassSpec spec{"Cell", "Python wrapper for Cell", sizeof(EntityObject), nullptr, nullptr, nullptr, {dictionary_family<TopologyKind::Cell>()}};
    return spec;
}

}  // namespace vf::py
