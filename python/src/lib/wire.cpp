// The Wire class: chains of edges.
#include "binding/dictionary_family.h"
#include "binding/format.h"
#include "binding/method.h"
#include "binding/store_access.h"
#include "lib/profiles.h"
#include "topology/wire.h"

namespace vf::py {
namespace {

double length(WireHandle self, Mantissa mantissa) {
    return round_mantissa(kernel<&Wire::length>(self), mantissa);
}

// `tolerance` and `mantissa` are converted and otherwise unused: angles come unrounded.
std::vector<double> interior_angles(WireHandle self, double, std::uint32_t) {
    return kernel<&Wire::interior_angles>(self);
}

std::vector<double> exterior_angles(WireHandle self, double, std::uint32_t) {
    return kernel<&Wire::exterior_angles>(self);
}

std::string repr(WireHandle self) {
    auto [closed, total] = with_store([&](TopologyStore& s) {
        return std::make_pair(Wire::is_closed(s, self), Wire::length(s, self));
    });
    return std::string("Wire(closed=") + flag_text(closed) + ", length=" + fixed4(total) + ")";
}

}  // namespace

const ClassSpec& wire_class() {
    static const ClassSpec spec{
        .name = "Wire",
        .doc = "Python wrapper for Wire",
        .basicsize = sizeof(EntityObject),
        .repr = repr_slot<repr>,
        .methods = {
            static_method<kernel<&Wire::by_vertices>>("ByVertices(vertices, close=True)", "Create a wire from vertices"),
            static_method<kernel<&Wire::by_edges>>("ByEdges(edges)", "Create a wire from edges"),
            method<kernel<&Wire::is_closed>>("IsClosed($self)", "Check if the wire is closed"),
            method<kernel<&Wire::is_manifold>>("IsManifold($self)", "Check if the wire is manifold"),
            method<kernel<&Wire::is_planar>>("IsPlanar($self)", "Check if the wire is planar"),
            method<length>("Length($self, mantissa=...)", "Get the length"),
            method<kernel<&Wire::area>>("Area($self)", "Get the area (if closed)"),
            method<kernel<&Wire::center_of_mass>>("CenterOfMass($self)", "Get the center of mass"),
            method<kernel<&Wire::normal>>("Normal($self)", "Get the normal (if planar)"),
            method<kernel<&Wire::bounding_box>>("BoundingBox($self)", "Get the bounding box"),
            method<kernel<&Wire::edges>>("Edges($self)", "Get all edges"),
            method<kernel<&Wire::vertices>>("Vertices($self)", "Get all vertices"),
            method<kernel<&Wire::faces>>("Faces($self)", "Get faces using this wire"),
            method<kernel<&Wire::start_vertex>>("StartVertex($self)", "Get the start vertex"),
            method<kernel<&Wire::end_vertex>>("EndVertex($self)", "Get the end vertex"),
            method<kernel<&Wire::orientations>>("DebugOrientations($self)", "Debug: get edge orientations"),
            method<interior_angles>("InteriorAngles($self, tolerance=0.0001, mantissa=6)",
                                    "Get interior angles at each vertex"),
            method<exterior_angles>("ExteriorAngles($self, tolerance=0.0001, mantissa=6)",
                                    "Get exterior angles at each vertex"),
            dictionary_family<TopologyKind::Wire>(),
            wire_profile_methods(),
        },
    };
    return spec;
}

}  // namespace vf::py
