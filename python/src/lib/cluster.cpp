// The Cluster class.
#include "binding/dictionary_family.h"
#include "binding/method.h"

namespace vf::py {

// Has no repr and no methods of its own: the table holds just what dictionary_family supplies for
// the Cluster kind.
const ClassSpec& cluster_class() {
    static const ClassSpec spec{
        .name = "Cluster",
        .doc = "Python wrapper for Cluster",
        .basicsize = sizeof(EntityObject),
        .methods = {dictionary_family<TopologyKind::Cluster>()},
    };
    return spec;
}

}  // namespace vf::py
