// The Edge class.
#include "binding/dictionary_family.h"
#include "binding/method.h"

namespace vf::py {

const ClassSpec& edge_class() {
    static const ClassSpec spec{"Edge", "Python wrapper for Edge", sizeof(EntityObject), nullptr, nullptr, nullptr, {dictionary_family<TopologyKind::Edge>()}};
    return spec;
}

}  // namespace vf::py
