#pragma once

#include <vector>

#include "topology/store.h"

namespace vf::CellComplex {

// Glues the cells in place (coincident vertices merged, edges rewired, faces
// over the same rounded positions shared), then records the complex.
CellComplexHandle by_cells(TopologyStore& s, std::vector<CellHandle> cells);

std::vector<CellHandle> cells(const TopologyStore& s, CellComplexHandle cc);
std::vector<FaceHandle> faces(const TopologyStore& s, CellComplexHandle cc);
std::vector<EdgeHandle> edges(const TopologyStore& s, CellComplexHandle cc);
std::vector<VertexHandle> vertices(const TopologyStore& s, CellComplexHandle cc);

// Measures (sums start at -0.0, so an empty complex measures -0.0).
// Sum of the cells' volumes, in the complex's order.
double volume(const TopologyStore& s, CellComplexHandle cc);
// Sum of the areas of the faces that exactly one cell of the complex lists:
// the outer boundary, without the faces two cells share.
double boundary_area(const TopologyStore& s, CellComplexHandle cc);

}  // namespace vf::CellComplex
