// The Wire class: chains of edges.
#include "binding/dictionary_family.h"
#include "binding/format.h"
#include "binding/method.h"
#include "binding/store_access.h"
#include "lib/profiles.h"
#include "topology/wire.h"

namespace vf::py {
namespace {

WireHandle by_vertices(std::vector<VertexHandle> vertices, bool close) {
    return with_store([&](TopologyStore& s) { return Wire::by_vertices(s, std::move(vertices), close); });
}

}  // namespace

const ClassSpec& wire_class() {
    static const ClassSpec spec{
        "Wire",
        "Python wrapper for Wire",
        sizeof(EntityObject),
        nullptr,
        nullptr,
        nullptr,
        {
            static_method<by_vertices>("ByVertices(vertices, close=True)", "Create a wire from vertices"),
            dictionary_family<TopologyKind::Wire>(),
            wire_profile_methods(),
        },
    };
    return spec;
}

}  // namespace vf::py
