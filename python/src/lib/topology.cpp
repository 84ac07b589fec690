// The Topology class: operations on an entity of any kind.
#include "binding/method.h"
#include "binding/store_access.h"

namespace vf::py {
namespace {

// Reads only the handle: no lock, and the store is not built.
std::uint64_t uuid(Any topology) { return any_to_handle(topology.obj).id; }

}  // namespace

const ClassSpec& topology_class() {
    static const ClassSpec spec{
        "Topology",
        nullptr,
        sizeof(PyObject),
        nullptr,
        nullptr,
        nullptr,
        {
            static_method<uuid>("UUID(topology)",
                                "A stable per-entity id (the kernel TopologyId) for any topology. Two\n"
                                "references to the same kernel entity share the same UUID."),
        },
    };
    return spec;
}

}  // namespace vf::py
