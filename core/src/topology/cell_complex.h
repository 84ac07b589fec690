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

}  // namespace vf::CellComplex
