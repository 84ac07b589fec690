#pragma once

#include <vector>

#include "store.h"

namespace vf::Cell {

ShellHandle outer_shell(const TopologyStore& s, CellHandle c);
std::vector<ShellHandle> shells(const TopologyStore& s, CellHandle c);  // outer first
std::vector<FaceHandle> faces(const TopologyStore& s, CellHandle c);    // repeats kept
std::vector<WireHandle> wires(const TopologyStore& s, CellHandle c);
std::vector<EdgeHandle> edges(const TopologyStore& s, CellHandle c);
std::vector<VertexHandle> vertices(const TopologyStore& s, CellHandle c);
std::vector<CellComplexHandle> cell_complexes(const TopologyStore& s, CellHandle c);

}  // namespace vf::Cell
