// Triangulation of a face of the store into triangles of vertex handles.
#pragma once

#include <array>
#include <vector>

#include "geometry/polygon_triangulation.h"
#include "topology/store.h"

namespace vf {

// A face's polygon with its coordinates copied out of the store once, and the
// triangles cut from it as positions into that copy.
struct FaceTriangulation {
    std::vector<VertexHandle> corners;  // one per ring position; bridge ends repeat
    std::vector<Point3> points;         // coordinates of each position
    std::vector<polygon::Corner> triangles;
};

// The polygon is Face::vertices; fewer than three corners give nothing, three
// give the one triangle as listed, and with four or more a face without a
// normal gives nothing. A face with holes is bridged into one ring first.
FaceTriangulation triangulate_face(const TopologyStore& s, FaceHandle f);

namespace Face {

std::vector<std::array<VertexHandle, 3>> triangulate(const TopologyStore& s, FaceHandle f);

}  // namespace Face
}  // namespace vf
