// Triangle meshes of faces and cells, copied out of the store.
#pragma once

#include <array>
#include <vector>

#include "mesh/triangle_mesh.h"
#include "topology/store.h"

namespace vf::MeshGenerator {

// The face's triangles (triangulate.h) as triples of its vertices.
std::vector<std::array<VertexHandle, 3>> face_triangles(const TopologyStore& s, FaceHandle f);

// The face's triangles over the vertices they use, numbered in order of first
// use, with per-vertex normals. A face that gives no triangles gives an empty
// mesh (normals present and empty).
TriangleMesh from_face(const TopologyStore& s, FaceHandle f);

// The faces of the cell's outer shell, one after another in the shell's
// order, each face with vertices of its own; cavities are not meshed. Every
// face is wound outward for this cell: faces are oriented consistently across
// the edges they share, and each connected group so that it encloses positive
// volume about the centre of the whole mesh.
TriangleMesh from_cell(const TopologyStore& s, CellHandle c);

}  // namespace vf::MeshGenerator
