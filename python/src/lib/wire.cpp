// The Wire class: chains of edges.
#include "binding/dictionary_family.h"
#include "binding/format.h"
#include "binding/method.h"
#include "binding/store_access.h"
#include "topology/wire.h"

namespace vf::py {

const ClassSpec& wire_class() {
    static const ClassSpec spec{
        "Wire",
        "Python wrapper for Wire",
        sizeof(EntityObject),
        nullptr,
        nullptr,
        nullptr,
        {
            static_method<kernel<&Wire::by_vertices>>("ByVertices(vertices, close=True)", "Create a wire from vertices"),
            static_method<kernel<&Wire::by_edges>>("ByEdges(edges)", "Create a wire from edges"),
            method<kernel<&Wire::is_closed>>("IsClosed($self)", "Check if the wire is closed"),
            method<kernel<&Wire::is_manifold>>("IsManifold($self)", "Check if the wire is manifold"),
            method<kernel<&Wire::edges>>("Edges($self)", "Get all edges"),
            method<kernel<&Wire::vertices>>("Vertices($self)", "Get all vertices"),
            method<kernel<&Wire::faces>>("Faces($self)", "Get faces using this wire"),
            method<kernel<&Wire::orientations>>("DebugOrientations($self)", "Debug: get edge orientations"),
            dictionary_family<TopologyKind::Wire>(),
        },
    };
    return spec;
}

}  // namespace vf::py
