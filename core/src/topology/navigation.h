// Which entities of one kind belong to, or use, an entity of any kind. Upward
// answers go one parent step only; a cluster answers through its members.
#pragma once

#include <vector>

#include "topology/store.h"

namespace vf::Navigate {

std::vector<VertexHandle> vertices(const TopologyStore& s, AnyHandle h);
std::vector<EdgeHandle> edges(const TopologyStore& s, AnyHandle h);
std::vector<WireHandle> wires(const TopologyStore& s, AnyHandle h);
std::vector<FaceHandle> faces(const TopologyStore& s, AnyHandle h);
std::vector<ShellHandle> shells(const TopologyStore& s, AnyHandle h);
std::vector<CellHandle> cells(const TopologyStore& s, AnyHandle h);
std::vector<CellComplexHandle> cell_complexes(const TopologyStore& s, AnyHandle h);

}  // namespace vf::Navigate
