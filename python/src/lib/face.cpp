// The Face class: construction from wires and vertices, navigation, measures
// and tests, derived vertices and edges, scaling, offsetting and projection.
#include <array>
#include <cstdint>

#include "binding/dictionary_family.h"
#include "binding/format.h"
#include "binding/method.h"
#include "binding/store_access.h"
#include "lib/profiles.h"
#include "mesh/mesh_generator.h"
#include "topology/face.h"
#include "topology/face_edits.h"
#include "topology/face_measures.h"
#include "topology/wire.h"

namespace vf::py {
namespace {

// ByWires, ByWire, ByExternalBoundary and ByExternalInternalBoundaries all end here, so a rule
// added here covers the four of them. ByVertices goes straight to the core and would not get it.
FaceHandle by_outer_inner(WireHandle outer, std::vector<WireHandle> inner) {
    // The lambda captures by reference and moves the list out of the parameter. That works because
    // it is run once, before with_store returns; a second run would find the holes gone.
    return with_store([&](TopologyStore& s) { return s.add_face(outer, std::move(inner)); });
}

FaceHandle by_wires(std::vector<WireHandle> wires) {
    // Has to come first: front() on an empty vector is undefined behaviour.
    if (wires.empty()) value_error("At least one wire required");
    // Position alone makes a wire the outer one; sizes are not compared. From [w0, w1, w2] the
    // outer boundary is w0 and the holes are w1 and w2, so the caller must put the outer wire
    // first.
    WireHandle outer = wires.front();
    // The outer handle was copied out before this, since erasing moves the rest down and front()
    // would then be the first hole. With a single wire the list becomes empty, which gives a face
    // without holes.
    wires.erase(wires.begin());
    return by_outer_inner(outer, std::move(wires));
}

// Registered under two Python names, ByWire and ByExternalBoundary, so a change here alters both.
FaceHandle by_wire(WireHandle wire) { return by_outer_inner(wire, {}); }

double area(FaceHandle self, Mantissa mantissa) {
    // The area is read inside the store call and rounded after it. The repr reads the same area
    // without this rounding.
    return round_mantissa(with_store([&](TopologyStore& s) { return Face::area(s, self); }), mantissa);
}

std::optional<Point3> normal(FaceHandle self) {
    // The optional is passed on as it is, so a caller has to be ready for a face that yields no
    // normal.
    return with_store([&](TopologyStore& s) { return Face::normal(s, self); });
}

Point3 center_of_mass(FaceHandle self) {
    return with_store([&](TopologyStore& s) { return Face::center_of_mass(s, self); });
}

std::optional<std::array<double, 4>> plane_equation(FaceHandle self) {
    const std::optional<Face::PlaneEquation> e = kernel<&Face::plane_equation>(self);
    // Must come before the fields are read, because using -> on an empty optional is undefined
    // behaviour.
    if (!e) return std::nullopt;
    // A fixed array of four in the order a, b, c, d; Python callers depend on that order because
    // the names are lost here.
    return std::array<double, 4>{e->a, e->b, e->c, e->d};
}

bool contains_point(FaceHandle self, double x, double y, double z) {
    // The braces build the point in place from the three numbers. No tolerance is taken from
    // Python for this test, so the core decides what counts as on the boundary.
    return with_store([&](TopologyStore& s) { return Face::contains_point(s, self, {x, y, z}); });
}

bool facing_toward(FaceHandle self, double x, double y, double z) {
    // The three numbers are a position, not a direction: FacingToward(0, 0, 5) asks about the
    // point (0, 0, 5), and the answer can change with where the face lies.
    return with_store([&](TopologyStore& s) { return Face::facing_toward(s, self, {x, y, z}); });
}

// `tolerance` and `mantissa` are accepted and have no effect: the angles are not rounded.
std::vector<double> interior_angles(FaceHandle self, double, std::uint32_t) {
    // The mantissa is a plain integer with a default of 6 in the signature, not the Mantissa type
    // that Area uses, so an absent value has no special meaning. Both unnamed parameters must stay
    // as long as the signature text lists them.
    return kernel<&Face::interior_angles>(self);
}

std::vector<double> exterior_angles(FaceHandle self, double, std::uint32_t) {
    // Keeps the same parameters as interior_angles, so the two can be called alike; the values
    // come straight from the core.
    return kernel<&Face::exterior_angles>(self);
}

// `direction`: None means the target's normal; a short list is completed with
// x = y = 0 and z = 1 ([] points up). `tolerance` has no effect.
FaceHandle project(FaceHandle self, FaceHandle target, std::optional<std::vector<double>> direction, double) {
    // The zero vector is how None is passed to Face::project. An explicit [0, 0, 0] arrives as the
    // same vector and so also means the target's normal. An empty list is different: it is
    // completed to (0, 0, 1). As completion goes by position, [1, 0] becomes (1, 0, 1) and not a
    // horizontal direction.
    const Point3 d = direction ? padded_point(*direction, Point3{0.0, 0.0, 1.0}) : Point3{};
    // The order matters: self is the face being projected, target the one that receives it.
    return with_store([&](TopologyStore& s) { return Face::project(s, self, target, d); });
}

std::string repr(FaceHandle self) {
    // The store call ends before the text is put together, so just the reading of the area needs
    // the store.
    return "Face(area=" + fixed4(with_store([&](TopologyStore& s) { return Face::area(s, self); })) + ")";
}

}  // namespace

const ClassSpec& face_class() {
    // Rows with kernel call the core directly, and the others use the wrappers above. Triangulate
    // comes from MeshGenerator and not from Face. The last two entries add whole groups of
    // methods, the dictionary methods for the Face kind and the profiles of lib/profiles.h, so a
    // method missing from this table may be defined there. The registry keeps registration order
    // and the stub data follows it, so moving a row also moves it in the stub data.
    static const ClassSpec spec{
        .name = "Face",
        .doc = "Python wrapper for Face",
        .basicsize = sizeof(EntityObject),
        .repr = repr_slot<repr>,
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
            // Measures and tests.
            method<area>("Area($self, mantissa=...)", "Get the area"),
            method<kernel<&Face::perimeter>>("Perimeter($self)", "Get the perimeter"),
            method<kernel<&Face::compactness>>("Compactness($self)", "Get the compactness"),
            method<normal>("Normal($self)", "Get the normal"),
            method<center_of_mass>("CenterOfMass($self)", "Get the center of mass"),
            method<kernel<&Face::bounding_box>>("BoundingBox($self)", "Get the bounding box"),
            static_method<kernel<&Face::angle>>("Angle(face1, face2)", "Get the angle between two faces"),
            method<kernel<&Face::compass_angle>>("CompassAngle($self)", "Get the compass angle of the face normal"),
            method<plane_equation>("PlaneEquation($self)", "Get the plane equation coefficients"),
            method<kernel<&Face::is_planar>>("IsPlanar($self)", "Check if the face is planar"),
            method<kernel<&Face::is_convex>>("IsConvex($self)", "Check if the face is convex"),
            method<kernel<&Face::is_manifold>>("IsManifold($self)", "Check if the face is manifold"),
            static_method<kernel<&Face::is_coplanar>>("IsCoplanar(face1, face2, tolerance=0.0001)",
                                                      "Check if two faces are coplanar"),
            method<contains_point>("ContainsPoint($self, x, y, z)", "Check if a point is contained in the face"),
            method<facing_toward>("FacingToward($self, x, y, z)", "Check if the face is facing toward a point"),
            method<interior_angles>("InteriorAngles($self, tolerance=0.0001, mantissa=6)", "Get interior angles"),
            method<exterior_angles>("ExteriorAngles($self, tolerance=0.0001, mantissa=6)", "Get exterior angles"),
            // Derived vertices, edges and triangles.
            method<kernel<&Face::internal_vertex>>("InternalVertex($self)", "Get an internal vertex (center)"),
            method<kernel<&Face::vertex_by_parameters>>("VertexByParameters($self, u, v)", "Get vertex by UV parameters"),
            method<kernel<&Face::normal_edge>>("NormalEdge($self, length)", "Create an edge along the face normal"),
            method<kernel<&MeshGenerator::face_triangles>>("Triangulate($self)", "Triangulate the face"),
            // Scaling, offsetting and projection: new records only.
            method<kernel<&Face::scale_to_area>>("ScaleToArea($self, target_area)", "Scale face to achieve target area"),
            static_method<kernel<&Face::by_offset_area>>("ByOffsetArea(face, target_area, tolerance=0.01)",
                                                         "Create a face with target area by offsetting"),
            method<project>("Project($self, target, direction=None, tolerance=0.0001)", "Project face onto another face"),
            dictionary_family<TopologyKind::Face>(),
            face_profile_methods(),
        },
    };
    return spec;
}

}  // namespace vf::py
