// The Cell class: constructors (boxes, prisms, cylinders, cones, roofs,
// spheres, tori, from shells and faces), measures, queries and the repr.
#include "binding/dictionary_family.h"
#include "binding/format.h"
#include "binding/method.h"
#include "binding/store_access.h"
#include "lib/lower_case.h"
#include "shapes/cell_shapes.h"
#include "topology/cell.h"

namespace vf::py {
namespace {

// The new cell gets this one shell and nothing more: the second argument of add_cell is left
// empty. The shell is passed by handle, and its faces are not checked here.
CellHandle by_shell(ShellHandle shell) {
    return with_store([&](TopologyStore& s) { return s.add_cell(shell, {}); });
}

// Takes six plain numbers and has no defaults of its own. The defaults are in the signature text
// in cell_class, so a changed default belongs there, while a new or reordered parameter has to be
// changed in both places.
CellHandle box(double origin_x, double origin_y, double origin_z, double width, double length, double height) {
    return with_store(
        [&](TopologyStore& s) { return Cell::box_cell(s, {origin_x, origin_y, origin_z}, width, length, height); });
}

// The face is the base and is passed on by handle. The sign and size of the height are not checked
// here, so zero or a negative height reaches Cell::prism as given.
CellHandle prism(FaceHandle face, double height) {
    return with_store([&](TopologyStore& s) { return Cell::prism(s, face, height); });
}

CellHandle cylinder(double center_x, double center_y, double center_z, double radius, double height, Count segments) {
    return with_store([&](TopologyStore& s) {
        // The core wants the segment count before the radius and the height, while Python gives it
        // last. Cylinder(0, 0, 0, 2, 5, 16) therefore calls with 16, 2, 5. All three are numbers,
        // so a swapped pair could compile unnoticed.
        return Cell::cylinder(s, {center_x, center_y, center_z}, segments.value, radius, height);
    });
}

CellHandle cone(double center_x, double center_y, double center_z, double radius, double height, Count segments) {
    return with_store([&](TopologyStore& s) {
        // Same order as for the cylinder: count, radius, height. The defaults in the signature
        // text differ between the two, with height 2 and 16 segments here against height 1 and 32
        // segments there.
        return Cell::cone(s, {center_x, center_y, center_z}, segments.value, radius, height);
    });
}

CellHandle sphere(double center_x, double center_y, double center_z, double radius, Count u_segments,
                  Count v_segments) {
    return with_store([&](TopologyStore& s) {
        // Here the radius comes before the two counts, unlike the cylinder and the cone, where the
        // count comes first.
        return Cell::sphere(s, {center_x, center_y, center_z}, radius, u_segments.value, v_segments.value);
    });
}

// A short direction is completed with zeros for x and y and 1 for z.
CellHandle torus(double center_x, double center_y, double center_z, double major_radius, double minor_radius,
                 Count u_segments, Count v_segments, std::optional<std::vector<double>> direction) {
    // None and an empty list both end as (0, 0, 1). Completion goes by position, so [1] and [1, 0]
    // both become (1, 0, 1), which is tilted. An axis lying in the XY plane needs its third number
    // written out, as in [1, 0, 0].
    const Point3 d = padded_point(direction.value_or(std::vector<double>{}), Point3{0.0, 0.0, 1.0});
    return with_store([&](TopologyStore& s) {
        return Cell::torus(s, {center_x, center_y, center_z}, major_radius, minor_radius, u_segments.value,
                           v_segments.value, d);
    });
}

// Case does not matter, spaces do.
CellHandle roof(FaceHandle base_face, double height, std::string roof_type) {
    // "GABLE" and "Gable" both reach Cell::roof as "gable". The name is not compared with a list
    // here, so an unknown one is left for Cell::roof to deal with.
    const std::string type = lower_case(std::move(roof_type));
    return with_store([&](TopologyStore& s) { return Cell::roof(s, base_face, height, type); });
}

// The unrounded value, shared by Volume and the repr. Rounding stays out of it so that the repr
// formats the full number and not one already cut by a mantissa.
double volume_of(CellHandle c) {
    return with_store([&](TopologyStore& s) { return Cell::volume(s, c); });
}

double area_of(CellHandle c) {
    return with_store([&](TopologyStore& s) { return Cell::area(s, c); });
}

// The store call has returned before the rounding starts. The signature has "..." as the default,
// which leaves the meaning of an absent mantissa to the Mantissa type.
double volume(CellHandle self, Mantissa mantissa) { return round_mantissa(volume_of(self), mantissa); }

double area(CellHandle self, Mantissa mantissa) { return round_mantissa(area_of(self), mantissa); }

bool contains_point(CellHandle self, double x, double y, double z) {
    // kernel supplies the store as the first argument and passes the rest on, so this is the short
    // form of the with_store lambdas above. The wrapper exists just to gather three numbers into
    // one point.
    return kernel<&Cell::contains_point>(self, Point3{x, y, z});
}

// Fills the repr slot directly, so it gets a bare object where the other functions here get
// converted arguments. It has to convert self and contain exceptions itself.
PyObject* repr(PyObject* self) {
    // The interpreter calls this slot from C code, which a C++ exception must not cross. The
    // conversion of self can throw too, so it belongs inside the guarded body.
    return guarded([&] {
        const CellHandle c = From<CellHandle>::convert(self, true);
        // Volume and area come from two separate store calls, so the pair is not one snapshot of
        // the store.
        const double v = volume_of(c);
        const double a = area_of(c);
        return to_py("Cell(volume=" + fixed4(v) + ", area=" + fixed4(a) + ")");
    });
}

}  // namespace

const ClassSpec& cell_class() {
    // Built on the first call and returned by reference from then on; if building throws, the
    // static stays unset and the next call tries again. In each row the text gives the Python
    // names and defaults, and the template argument gives the function. The names in the text must
    // follow the function's parameters in number and order, with $self standing for the handle of
    // an instance method.
    static const ClassSpec spec{
        .name = "Cell",
        .doc = "Python wrapper for Cell",
        .basicsize = sizeof(EntityObject),
        .repr = repr,
        .methods = {
            static_method<by_shell>("ByShell(shell)", "Create a cell from a shell"),
            static_method<kernel<&Cell::by_faces>>("ByFaces(faces)", "Create a cell from faces"),
            static_method<box>("Box(origin_x=0.0, origin_y=0.0, origin_z=0.0, width=1.0, length=1.0, height=1.0)",
                               "Create a box cell"),
            static_method<prism>("Prism(face, height)", "Create a prism cell"),
            static_method<cylinder>(
                "Cylinder(center_x=0.0, center_y=0.0, center_z=0.0, radius=1.0, height=1.0, segments=32)",
                "Create a cylinder cell"),
            static_method<sphere>(
                "Sphere(center_x=0.0, center_y=0.0, center_z=0.0, radius=1.0, u_segments=16, v_segments=8)",
                "Create a sphere cell"),
            method<volume>("Volume($self, mantissa=...)", "Get the volume"),
            method<area>("Area($self, mantissa=...)", "Get the surface area"),
            method<kernel<&Cell::center_of_mass>>("CenterOfMass($self)", "Get the center of mass"),
            method<kernel<&Cell::compactness>>("Compactness($self)", "Get the compactness"),
            method<kernel<&Cell::faces>>("Faces($self)", "Get faces"),
            method<kernel<&Cell::edges>>("Edges($self)", "Get edges"),
            method<kernel<&Cell::vertices>>("Vertices($self)", "Get vertices"),
            method<contains_point>("ContainsPoint($self, x, y, z)", "Check if a point is inside"),
            static_method<torus>("Torus(center_x=0.0, center_y=0.0, center_z=0.0, major_radius=1.0, "
                                 "minor_radius=0.25, u_segments=24, v_segments=12, direction=None)",
                                 "Create a torus cell"),
            static_method<roof>("Roof(base_face, height=3.0, roof_type=\"gable\")",
                                "Create a roof cell from a base face"),
            static_method<cone>("Cone(center_x=0.0, center_y=0.0, center_z=0.0, radius=1.0, height=2.0, segments=16)",
                                "Create a cone cell"),
            dictionary_family<TopologyKind::Cell>(),
        },
    };
    return spec;
}

}  // namespace vf::py
