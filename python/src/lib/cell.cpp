// The Cell class: constructors (boxes, prisms, cylinders, cones, roofs,
// spheres, tori, from shells and faces), measures, queries and the repr.
#include <cmath>

#include "binding/dictionary_family.h"
#include "binding/format.h"
#include "binding/method.h"
#include "binding/store_access.h"
#include "topology/cell.h"
#include "shapes/cell_shapes.h"
#include "topology/face.h"
#include "utilities/flat_hash.h"
#include "topology/shell.h"
#include "utilities/vec3.h"

namespace vf::py {
namespace {

CellHandle by_shell(ShellHandle shell) {
    return with_store([&](TopologyStore& s) { return s.add_cell(shell, {}); });
}

CellHandle by_faces(std::vector<FaceHandle> faces) {
    return with_store([&](TopologyStore& s) { return s.add_cell(Shell::by_faces(s, std::move(faces)), {}); });
}

CellHandle box(double origin_x, double origin_y, double origin_z, double width, double length, double height) {
    return with_store(
        [&](TopologyStore& s) { return Cell::box_cell(s, {origin_x, origin_y, origin_z}, width, length, height); });
}

CellHandle prism(FaceHandle face, double height) {
    return with_store([&](TopologyStore& s) { return Cell::prism(s, face, height); });
}

CellHandle cylinder(double center_x, double center_y, double center_z, double radius, double height, Count segments) {
    return with_store([&](TopologyStore& s) {
        return Cell::cylinder(s, {center_x, center_y, center_z}, segments.value, radius, height);
    });
}

CellHandle cone(double center_x, double center_y, double center_z, double radius, double height, Count segments) {
    return with_store([&](TopologyStore& s) {
        return Cell::cone(s, {center_x, center_y, center_z}, segments.value, radius, height);
    });
}

CellHandle sphere(double center_x, double center_y, double center_z, double radius, Count u_segments,
                  Count v_segments) {
    return with_store([&](TopologyStore& s) {
        return Cell::sphere(s, {center_x, center_y, center_z}, radius, u_segments.value, v_segments.value);
    });
}

// A short direction is completed with zeros for x and y and 1 for z.
CellHandle torus(double center_x, double center_y, double center_z, double major_radius, double minor_radius,
                 Count u_segments, Count v_segments, std::optional<std::vector<double>> direction) {
    Point3 d{0.0, 0.0, 1.0};
    if (direction) {
        const std::vector<double>& v = *direction;
        if (v.size() > 0) d.x = v[0];
        if (v.size() > 1) d.y = v[1];
        if (v.size() > 2) d.z = v[2];
    }
    return with_store([&](TopologyStore& s) {
        return Cell::torus(s, {center_x, center_y, center_z}, major_radius, minor_radius, u_segments.value,
                           v_segments.value, d);
    });
}

// "flat" extrudes, "hip"/"hipped" makes a pyramid roof, "shed" a mono-pitch
// roof; every other text a gable roof. Case does not matter, spaces do.
CellHandle roof(FaceHandle base_face, double height, std::string roof_type) {
    for (char& c : roof_type)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return with_store([&](TopologyStore& s) {
        if (roof_type == "flat") return Cell::prism(s, base_face, height);
        if (roof_type == "hip" || roof_type == "hipped") return Cell::pyramid_roof(s, base_face, height);
        if (roof_type == "shed") return Cell::shed_roof(s, base_face, height);
        return Cell::gable_roof(s, base_face, height);
    });
}

double volume_of(CellHandle c) {
    return with_store([&](TopologyStore& s) { return Cell::volume(s, c); });
}

double area_of(CellHandle c) {
    return with_store([&](TopologyStore& s) { return Cell::area(s, c); });
}

double volume(CellHandle self, Mantissa mantissa) { return round_mantissa(volume_of(self), mantissa); }

double area(CellHandle self, Mantissa mantissa) { return round_mantissa(area_of(self), mantissa); }

Point3 center_of_mass(CellHandle self) {
    return with_store([&](TopologyStore& s) { return Shell::center_of_mass(s, Cell::outer_shell(s, self)); });
}

// 36 pi V^2 / A^3: 1 for a perfect sphere, pi / 6 for a cube.
double compactness(CellHandle self) {
    auto [v, a] = with_store([&](TopologyStore& s) { return std::make_pair(Cell::volume(s, self), Cell::area(s, self)); });
    if (a < 1e-10) return 0.0;
    return (113.09733552923255 * v * v) / (a * a * a);
}

// Parity of the crossings of the ray from p along +x with the cell's faces,
// each face counted once; each face decides its own boundary points.
bool contains_point(CellHandle self, double x, double y, double z) {
    const Point3 p{x, y, z};
    return with_store([&](TopologyStore& s) {
        bool inside = false;
        FlatHashSet<FaceHandle> seen;
        for (FaceHandle f : Cell::faces(s, self)) {
            if (!seen.insert(f)) continue;
            const std::optional<Point3> n = Face::normal(s, f);
            if (!n) continue;
            const Point3 c = Face::center_of_mass(s, f);
            const double denom = n->x;
            if (std::fabs(denom) <= 1e-10) continue;
            const double t = vec::dot(*n, vec::sub(c, p)) / denom;
            if (t <= 0.0) continue;
            if (Face::contains_point(s, f, Point3{p.x + t, p.y, p.z})) inside = !inside;
        }
        return inside;
    });
}

PyObject* repr(PyObject* self) {
    return guarded([&] {
        const CellHandle c = From<CellHandle>::convert(self, true);
        const double v = volume_of(c);
        const double a = area_of(c);
        return to_py("Cell(volume=" + fixed4(v) + ", area=" + fixed4(a) + ")");
    });
}

}  // namespace

const ClassSpec& cell_class() {
    static const ClassSpec spec{
        .name = "Cell",
        .doc = "Python wrapper for Cell",
        .basicsize = sizeof(EntityObject),
        .repr = repr,
        .methods = {
            static_method<by_shell>("ByShell(shell)", "Create a cell from a shell"),
            static_method<by_faces>("ByFaces(faces)", "Create a cell from faces"),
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
            method<center_of_mass>("CenterOfMass($self)", "Get the center of mass"),
            method<compactness>("Compactness($self)", "Get the compactness"),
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
