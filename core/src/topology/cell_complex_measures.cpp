/*
 * Sums the volumes of a cell complex's cells, and the areas of the faces that bound exactly one of
 * them.
 */
#include "topology/cell.h"
#include "topology/cell_complex.h"
#include "topology/face.h"
#include "utilities/flat_hash.h"

namespace vf::CellComplex {

double volume(const TopologyStore& s, CellComplexHandle cc) {
    double sum = -0.0;
    for (CellHandle c : cells(s, cc)) sum += Cell::volume(s, c);
    return sum;
}

double boundary_area(const TopologyStore& s, CellComplexHandle cc) {
    FlatHashSet<CellHandle> members;
    for (CellHandle c : cells(s, cc)) members.insert(c);
    double sum = -0.0;
    for (FaceHandle f : faces(s, cc)) {
        std::size_t count = 0;
        for (CellHandle c : Face::cells(s, f)) count += members.contains(c) ? 1 : 0;
        // A face between two member cells counts 2 and is left out; a neighbour outside the
        // complex adds nothing.
        if (count == 1) sum += Face::area(s, f);
    }
    return sum;
}

}  // namespace vf::CellComplex
