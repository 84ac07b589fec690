#pragma once

#include <vector>

#include "store.h"

namespace vf::CellComplex {

std::vector<CellHandle> cells(const TopologyStore& s, CellComplexHandle cc);
std::vector<FaceHandle> faces(const TopologyStore& s, CellComplexHandle cc);
std::vector<EdgeHandle> edges(const TopologyStore& s, CellComplexHandle cc);
std::vector<VertexHandle> vertices(const TopologyStore& s, CellComplexHandle cc);

}  // namespace vf::CellComplex
