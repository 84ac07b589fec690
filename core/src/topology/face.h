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

// edges() with each edge once, first occurrence kept.
std::vector<EdgeHandle> distinct_edges(const TopologyStore& s, FaceHandle f);
// Every other face that shares an edge with f, once each, in order of discovery
// over f's edges and each edge's faces.
std::vector<FaceHandle> adjacent_faces(const TopologyStore& s, FaceHandle f);
// The edges of both faces, in the iteration order of the smaller face's edge set
// (a's when both are the same size): fixed for the same inputs, not edge order.
std::vector<EdgeHandle> shared_edges(const TopologyStore& s, FaceHandle a, FaceHandle b);

}  // namespace vf::Face
