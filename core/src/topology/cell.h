#pragma once

#include <vector>

#include "topology/store.h"
#include "utilities/vec3.h"

namespace vf::Cell {

// A cell on the shell of the faces (Shell::by_faces), without inner shells.
CellHandle by_faces(TopologyStore& s, std::vector<FaceHandle> faces);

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
// The outer shell's centre of mass; inner shells are not consulted.
Point3 center_of_mass(const TopologyStore& s, CellHandle c);
// 36 pi V^2 / A^3 (1 for a perfect sphere, pi / 6 for a cube); 0 when the area
// is below 1e-10.
double compactness(const TopologyStore& s, CellHandle c);
// Parity of the crossings of the ray from p along +x with the cell's faces, each
// face counted once and deciding its own boundary points; a face parallel to
// the ray (within 1e-10), or whose plane lies at or behind p, is skipped.
bool contains_point(const TopologyStore& s, CellHandle c, Point3 p);

}  // namespace vf::Cell
