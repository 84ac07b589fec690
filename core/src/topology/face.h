#pragma once

#include <vector>

#include "store.h"

namespace vf::Face {

FaceHandle flip(TopologyStore& s, FaceHandle f);

WireHandle outer_wire(const TopologyStore& s, FaceHandle f);
std::vector<WireHandle> wires(const TopologyStore& s, FaceHandle f);  // outer first
std::vector<WireHandle> internal_boundaries(const TopologyStore& s, FaceHandle f);
std::vector<EdgeHandle> edges(const TopologyStore& s, FaceHandle f);  // repeats kept
std::vector<VertexHandle> vertices(const TopologyStore& s, FaceHandle f);
std::vector<ShellHandle> shells(const TopologyStore& s, FaceHandle f);
std::vector<CellHandle> cells(const TopologyStore& s, FaceHandle f);

}  // namespace vf::Face
