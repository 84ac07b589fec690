// The Wire class: chains of edges.
#include "binding/dictionary_family.h"
#include "binding/format.h"
#include "binding/method.h"
#include "binding/store_access.h"
#include "lib/profiles.h"
#include "shapes/wire_fillet.h"
#include "shapes/wire_offset.h"
#include "topology/wire.h"
#include "topology/wire_edits.h"
#include "topology/wire_parameters.h"

namespace vf::py {
namespace {

// The length is summed by the kernel at full precision and rounded once, so the rounding errors of
// single edges do not add up.
double length(WireHandle self, Mantissa mantissa) {
    return round_mantissa(kernel<&Wire::length>(self), mantissa);
}

// `tolerance` and `mantissa` are converted and otherwise unused: angles come unrounded.
std::vector<double> interior_angles(WireHandle self, double, std::uint32_t) {
    // The unnamed parameters stay in the list because the signature text of InteriorAngles names
    // them; changing the mantissa does not change the result.
    return kernel<&Wire::interior_angles>(self);
}

// Same arrangement as interior_angles: `tolerance` and `mantissa` hold their places, and the
// kernel gets the wire alone.
std::vector<double> exterior_angles(WireHandle self, double, std::uint32_t) {
    return kernel<&Wire::exterior_angles>(self);
}

// `origin` and `tolerance` are converted and otherwise unused.
VertexHandle vertex_by_distance(WireHandle self, double distance, std::optional<VertexHandle>, double) {
    // Only the distance is handed on, so the result is the same with or without an `origin`
    // vertex.
    return kernel<&Wire::vertex_by_distance>(self, distance);
}

// `tolerance` is converted and otherwise unused: only angles are compared.
bool is_similar(WireHandle wire_a, WireHandle wire_b, double ang_tolerance, double) {
    // The one threshold that reaches the kernel is `ang_tolerance`, 0.1 by default.
    return kernel<&Wire::is_similar>(wire_a, wire_b, ang_tolerance);
}

// Reverse under its second name.
WireHandle invert(WireHandle self) {
    // Reverse is bound directly as kernel<&Wire::reverse>; this function gives Invert a body of
    // its own around the same kernel call, so a change in Wire::reverse reaches both.
    return with_store([&](TopologyStore& s) { return Wire::reverse(s, self); });
}

// None means along the face normal; a short list completes x and y with 0 and
// z with 1. `tolerance` is converted and otherwise unused.
WireHandle project(WireHandle self, FaceHandle face, std::optional<std::vector<double>> direction, double) {
    // The zero vector is the marker for "along the face normal". A list of [1] becomes (1, 0, 1)
    // and [0, 2] becomes (0, 2, 1), but an explicit [0, 0, 0] equals the marker and so acts like
    // None.
    const Point3 d = direction ? padded_point(*direction, Point3{0.0, 0.0, 1.0}) : Point3{};
    // The direction is complete before the store is entered, so only the projection itself runs
    // inside with_store.
    return with_store([&](TopologyStore& s) { return Wire::project(s, self, face, d); });
}

// ByOffset on the wire the method is called on.
WireHandle offset(WireHandle self, double distance, double miter_threshold) {
    // Offset and the static ByOffset end in the same Wire::by_offset, and both signatures default
    // the miter threshold to 2.0. Keep the two defaults equal, or the same call would differ
    // between the two forms.
    return with_store([&](TopologyStore& s) { return Wire::by_offset(s, self, distance, miter_threshold); });
}

// Count is the argument type for whole numbers of pieces; the kernel receives the plain number in
// its `value`.
WireHandle fillet(WireHandle self, double radius, Count segments) {
    return with_store([&](TopologyStore& s) { return Wire::fillet(s, self, radius, segments.value); });
}

std::string repr(WireHandle self) {
    // Both facts are fetched in one with_store call, so the text describes a single state of the
    // wire. The pair is returned by value and formatted after the store access has ended.
    auto [closed, total] = with_store([&](TopologyStore& s) {
        return std::make_pair(Wire::is_closed(s, self), Wire::length(s, self));
    });
    // The std::string has to come first: it makes each following + an append, where adding two
    // char pointers would not compile.
    return std::string("Wire(closed=") + flag_text(closed) + ", length=" + fixed4(total) + ")";
}

}  // namespace

// A kernel function is bound directly where its parameters already match the signature text. The
// wrappers above exist for the remaining cases: a result to round, parameters to accept and drop,
// a direction to complete, or a second name. The profile constructors and the dictionary methods
// join the same list through wire_profile_methods and dictionary_family.
const ClassSpec& wire_class() {
    // A function-local static is initialized once, on the first call, even when several threads
    // arrive together; later calls return the same object.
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
            method<kernel<&Wire::vertex_by_parameter>>("VertexByParameter($self, u)",
                                                       "Get vertex by parameter t in [0, 1]"),
            method<vertex_by_distance>("VertexByDistance($self, distance=0.0, origin=None, tolerance=0.0001)",
                                       "Get vertex by distance along the wire"),
            method<kernel<&Wire::parameter_at_vertex>>("ParameterAtVertex($self, vertex, tolerance=0.0001)",
                                                       "Get parameter at a vertex"),
            static_method<is_similar>("IsSimilar(wire_a, wire_b, ang_tolerance=0.1, tolerance=0.0001)",
                                      "Check if two wires are similar"),
            method<kernel<&Wire::reverse>>("Reverse($self)", "Reverse the wire direction"),
            method<invert>("Invert($self)", "Invert the wire (same as reverse)"),
            method<kernel<&Wire::close>>("Close($self)", "Close the wire if not already closed"),
            method<kernel<&Wire::split>>("Split($self)", "Split wire into individual edges"),
            method<project>("Project($self, face, direction=None, tolerance=0.0001)", "Project wire onto a face"),
            static_method<kernel<&Wire::by_offset>>("ByOffset(wire, offset, miter_threshold=2.0)",
                                                    "Create an offset wire (2D offset)"),
            method<offset>("Offset($self, offset, miter_threshold=2.0)", "Offset this wire (instance method)"),
            method<fillet>("Fillet($self, radius, segments=8)", "Create a fillet (rounded corners) on the wire"),
        },
    };
    return spec;
}

}  // namespace vf::py
