#pragma once

#include <vector>

#include "topology/store.h"

namespace vf::Shell {

// Closed when every edge of its faces (counted over Face::edges, repeats kept)
// is used exactly twice; an empty list counts as closed.
ShellHandle by_faces(TopologyStore& s, std::vector<FaceHandle> faces);

bool is_closed(const TopologyStore& s, ShellHandle sh);
std::vector<FaceHandle> faces(const TopologyStore& s, ShellHandle sh);
std::vector<WireHandle> wires(const TopologyStore& s, ShellHandle sh);
std::vector<EdgeHandle> edges(const TopologyStore& s, ShellHandle sh);
std::vector<VertexHandle> vertices(const TopologyStore& s, ShellHandle sh);
std::vector<CellHandle> cells(const TopologyStore& s, ShellHandle sh);

// Measures.
// Face areas in stored order (repeats count again), summed from -0.0.
double area(const TopologyStore& s, ShellHandle sh);
// Area-weighted mean of the face centres.
Point3 center_of_mass(const TopologyStore& s, ShellHandle sh);
// Volume enclosed by a closed shell, never negative; +0.0 for an open shell.
double volume(const TopologyStore& s, ShellHandle sh);

}  // namespace vf::Shell
