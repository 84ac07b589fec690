// The CellComplex class: complexes from cells (touching cells share their
// common face), their cells, faces and measures.
#include "binding/dictionary_family.h"
#include "binding/format.h"
#include "binding/method.h"
#include "binding/store_access.h"
#include "shapes/cell_shapes.h"
#include "topology/cell_complex.h"

namespace vf::py {
namespace {

// Makes the box as a plain cell first and then wraps it. Both steps run inside one with_store
// call, so the cell's handle is used in the same call that made it.
CellComplexHandle box(double origin_x, double origin_y, double origin_z, double width, double length, double height) {
    return with_store([&](TopologyStore& s) {
        const CellHandle cell = Cell::box_cell(s, {origin_x, origin_y, origin_z}, width, length, height);
        // The inner braces make a list of one cell, the same input ByCells takes from Python.
        return CellComplex::by_cells(s, {cell});
    });
}

std::uint64_t num_cells(CellComplexHandle self) {
    // Counts by fetching the list of cells and taking its size, so it costs about as much as
    // Cells. Keep that in mind before calling it in a loop.
    return with_store([&](TopologyStore& s) { return CellComplex::cells(s, self).size(); });
}

double volume(CellComplexHandle self, Mantissa mantissa) {
    // Rounds what the core returns; the repr below takes the unrounded volume instead.
    return round_mantissa(kernel<&CellComplex::volume>(self), mantissa);
}

double area(CellComplexHandle self, Mantissa mantissa) {
    // What Python calls Area is boundary_area in the core, not a sum made here over the faces that
    // Faces returns.
    return round_mantissa(kernel<&CellComplex::boundary_area>(self), mantissa);
}

// The count and the volume are read in two holds of the outer lock.
std::string repr(CellComplexHandle self) {
    const std::uint64_t cells = num_cells(self);
    const double v = with_store([&](TopologyStore& s) { return CellComplex::volume(s, self); });
    return "CellComplex(cells=" + std::to_string(cells) + ", volume=" + fixed4(v) + ")";
}

}  // namespace

const ClassSpec& cell_complex_class() {
    // repr_slot adapts a function that takes a handle and returns a string, so the repr here needs
    // no conversion or guard of its own. Methods whose core function already has the right
    // parameters are bound through kernel with no wrapper.
    static const ClassSpec spec{
        .name = "CellComplex",
        .doc = "Python wrapper for CellComplex",
        .basicsize = sizeof(EntityObject),
        .repr = repr_slot<repr>,
        .methods = {
            static_method<kernel<&CellComplex::by_cells>>("ByCells(cells)", "Create a cell complex from cells"),
            static_method<box>("Box(origin_x=0.0, origin_y=0.0, origin_z=0.0, width=1.0, length=1.0, height=1.0)",
                               "Create a box cell complex"),
            method<num_cells>("NumCells($self)", "Get the number of cells"),
            method<volume>("Volume($self, mantissa=...)", "Get the volume"),
            method<area>("Area($self, mantissa=...)", "Get the area"),
            method<kernel<&CellComplex::cells>>("Cells($self)", "Get cells"),
            method<kernel<&CellComplex::faces>>("Faces($self)", "Get faces"),
            dictionary_family<TopologyKind::CellComplex>(),
        },
    };
    return spec;
}

}  // namespace vf::py
