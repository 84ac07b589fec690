// The Cluster class.
#include "binding/dictionary_family.h"
#include "binding/method.h"

namespace vf::py {

const ClassSpec& cluster_class() {
    static const ClassSpec spec{"Cluster", "Python wrapper for Cluster", sizeof(EntityObject), nullptr, nullptr, nullptr, {dictionary_family<TopologyKind::Cluster>()}};
    return spec;
}

}  // namespace vf::py
