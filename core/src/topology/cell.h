#pragma once

#include <vector>

#include "topology/store.h"
#include "utilities/vec3.h"

namespace vf::Cell {

ShellHandle outer_shell(const TopologyStore& s, CellHandle c);
std::vector<ShellHandle> shells(const TopologyStore& s, CellHandle c);  // outer first
std::vector<FaceHandle> faces(const TopologyStore& s, CellHandle c);    // repeats kept
std::vector<WireHandle> wires(const TopologyStore& s, CellHandle c);
std::vector<EdgeHandle> edges(const TopologyStore& s, CellHandle c);
std::vector<VertexHandle> vertices(const TopologyStore& s, CellHandle c);
std::vector<CellComplexHandle> cell_complexes(const TopologyStore& s, CellHandle c);

// Measures.
// Sum of the face areas of all shells (inner shells add); -0.0 when there are none.
double area(const TopologyStore& s, CellHandle c);
// Outer shell volume minus inner shell volumes, cached in the record.
double volume(const TopologyStore& s, CellHandle c);
BoundingBox bounding_box(const TopologyStore& s, CellHandle c);

}  // namespace vf::Cell
