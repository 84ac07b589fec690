// The Face class: construction from wires and vertices, and navigation.
#include "binding/dictionary_family.h"
#include "binding/format.h"
#include "binding/method.h"
#include "binding/store_access.h"
#include "lib/profiles.h"
#include "topology/face.h"
#include "topology/wire.h"

namespace vf::py {
namespace {

FaceHandle by_outer_inner(WireHandle outer, std::vector<WireHandle> inner) {
    return with_store([&](TopologyStore& s) { return s.add_face(outer, std::move(inner)); });
}

FaceHandle by_wires(std::vector<WireHandle> wires) {
    if (wires.empty()) value_error("At least one wire required");
    WireHandle outer = wires.front();
    wires.erase(wires.begin());
    return by_outer_inner(outer, std::move(wires));
}

FaceHandle by_wire(WireHandle wire) { return by_outer_inner(wire, {}); }

}  // namespace

const ClassSpec& face_class() {
    static const ClassSpec spec{
        .name = "Face",
        .doc = "Python wrapper for Face",
        .basicsize = sizeof(EntityObject),
        .methods = {
            static_method<kernel<&Face::by_vertices>>("ByVertices(vertices)", "Create a face from vertices"),
            static_method<by_wires>("ByWires(wires)", "Create a face from multiple wires"),
            static_method<by_wire>("ByWire(wire)", "Create a face from a wire (alias)"),
            static_method<by_wire>("ByExternalBoundary(wire)", "Create a face from a wire"),
            static_method<by_outer_inner>("ByExternalInternalBoundaries(outer, inner)", "Create a face with holes"),
            method<kernel<&Face::add_internal_boundaries>>("AddInternalBoundaries($self, internal)",
                                                           "Add internal boundaries (holes)"),
            method<kernel<&Face::flip>>("Invert($self)", "Flip/Invert the face normal"),
            method<kernel<&Face::vertices>>("Vertices($self)", "Get vertices"),
            method<kernel<&Face::distinct_edges>>("Edges($self)", "Get edges"),
            method<kernel<&Face::wires>>("Wires($self)", "Get all wires"),
            method<kernel<&Face::outer_wire>>("ExternalBoundary($self)", "Get the external boundary wire"),
            method<kernel<&Face::internal_boundaries>>("InternalBoundaries($self)", "Get internal boundary wires (holes)"),
            method<kernel<&Face::adjacent_faces>>("AdjacentFaces($self)", "Get adjacent faces"),
            static_method<kernel<&Face::shared_edges>>("SharedEdges(face1, face2)", "Get shared edges with another face"),
            method<kernel<&Face::shells>>("Shells($self)", "Get shells containing this face"),
            method<kernel<&Face::cells>>("Cells($self)", "Get cells containing this face"),
            dictionary_family<TopologyKind::Face>(),
            face_profile_methods(),
        },
    };
    return spec;
}

}  // namespace vf::py
