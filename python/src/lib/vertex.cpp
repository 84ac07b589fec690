// The Vertex class: points of the topology.
#include "binding/dictionary_family.h"
#include "binding/format.h"
#include "binding/method.h"
#include "binding/store_access.h"
#include "lib/lower_case.h"
#include "topology/vertex.h"

namespace vf::py {
namespace {

// add_vertex runs on every call; no shared origin handle is kept here.
VertexHandle origin() {
    return with_store([](TopologyStore& s) { return s.add_vertex(0.0, 0.0, 0.0); });
}

VertexHandle by_coordinates(double x, double y, double z) {
    return with_store([&](TopologyStore& s) { return s.add_vertex(x, y, z); });
}

// Returns the coordinates by value, so callers can round or format them after the store access has
// ended.
Point3 point_of(VertexHandle v) {
    return with_store([&](TopologyStore& s) { return Vertex::point(s, v); });
}

// Axis is a pointer to the x, y or z member, fixed at compile time, so one body serves X, Y and Z.
// The unnamed bool is `silent`, converted and otherwise unused.
template <double VertexRecord::*Axis>
double coordinate(VertexHandle self, std::optional<std::int32_t> mantissa, bool) {
    return round_mantissa(kernel<&Vertex::coordinate<Axis>>(self), mantissa);
}

// Each matching letter appends one value, in the order of the text and with repeats: "zxx" on (1,
// 2, 3) gives [3, 1, 1]. Other characters are skipped, so a text with none of the three letters
// gives an empty list.
std::vector<double> coordinates(VertexHandle self, std::string output_type, std::optional<std::int32_t> mantissa) {
    Point3 p = point_of(self);
    // The order x, y, z is what makes the index c - 'x' below right: 'x' is 0, 'y' is 1, 'z' is 2.
    const double values[3] = {round_mantissa(p.x, mantissa), round_mantissa(p.y, mantissa),
                              round_mantissa(p.z, mantissa)};
    std::vector<double> out;
    // No letter outside ASCII lower-cases to x, y or z, and no byte of a longer
    // UTF-8 character is one: only ASCII letters pick values.
    for (char c : lower_case(std::move(output_type)))
        if (c >= 'x' && c <= 'z') out.push_back(values[c - 'x']);
    return out;
}

// The full-precision distance is computed first and rounded once at the end.
double distance(VertexHandle self, VertexHandle other, std::optional<std::int32_t> mantissa) {
    return round_mantissa(kernel<&Vertex::distance>(self, other), mantissa);
}

// A single read through point_of supplies all three numbers, so the text cannot mix two states of
// the vertex.
std::string repr(VertexHandle self) {
    Point3 p = point_of(self);
    return "Vertex(" + fixed4(p.x) + ", " + fixed4(p.y) + ", " + fixed4(p.z) + ")";
}

}  // namespace

// Instances are EntityObject, larger than the bare object Vector uses, because the `$self` methods
// need the handle that the wrapper carries.
const ClassSpec& vertex_class() {
    static const ClassSpec spec{
        .name = "Vertex",
        .doc = "Python wrapper for Vertex",
        .basicsize = sizeof(EntityObject),
        .repr = repr_slot<repr>,
        .methods = {
            static_method<origin>("Origin()", "Create a vertex at the origin"),
            static_method<by_coordinates>("ByCoordinates(x=0.0, y=0.0, z=0.0)", "Create a vertex from coordinates"),
            method<coordinate<&VertexRecord::x>>("X($self, mantissa=None, silent=False)",
                      "Get the X coordinate (vornalithpy-compatible: optional mantissa rounding)."),
            method<coordinate<&VertexRecord::y>>("Y($self, mantissa=None, silent=False)", "Get the Y coordinate."),
            method<coordinate<&VertexRecord::z>>("Z($self, mantissa=None, silent=False)", "Get the Z coordinate."),
            method<coordinates>("Coordinates($self, output_type=\"xyz\", mantissa=None)",
                                "Get the coordinates as a list, ordered/subset by `output_type`\n"
                                "(a permutation/subset of \"xyz\"), optionally rounded to `mantissa`."),
            method<kernel<&Vertex::adjacent_vertices>>("AdjacentVertices($self)", "Get adjacent vertices"),
            method<distance>("Distance($self, other, mantissa=None)",
                             "Calculate distance to another vertex (optional mantissa rounding)."),
            dictionary_family<TopologyKind::Vertex>(),
        },
    };
    return spec;
}

}  // namespace vf::py
