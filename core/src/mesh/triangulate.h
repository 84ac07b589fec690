// Triangulation of a face of the store into triangles of vertex handles.
#pragma once

#include <array>
#include <vector>

#include "geometry/polygon_triangulation.h"
#include "topology/face.h"
#include "topology/store.h"
#include "topology/views.h"

namespace vf {

// A face's polygon with its coordinates copied out of the store once, and the
// triangles cut from it as positions into that copy. Kept by a caller that
// triangulates face after face, it keeps its room (and the face's rings, as
// read) from one face to the next.
struct FaceTriangulation {
    std::vector<VertexHandle> corners;  // one per ring position; bridge ends repeat
    std::vector<Point3> points;         // coordinates of each position
    std::vector<polygon::Corner> triangles;
    bool corners_repeat = false;  // some vertex stands at two positions

    Face::Rings rings;  // the face's rings, as its wires walk them
    // Room for the work.
    std::vector<VertexHandle> ring_corners, sorted;
    std::vector<Point3> ring_points;
    std::vector<std::uint32_t> outer;
    std::vector<std::vector<std::uint32_t>> holes;
    polygon::EarClipping clipping;
};

// The polygon is Face::vertices; fewer than three corners give nothing, a
// ring of three corners gives the one triangle as listed, and any other face
// without a normal gives nothing (also three corners of a longer ring; with
// a normal, they give one triangle wound along it). A face with holes is
// bridged into one ring first.
// Reads under the caller's view; `out` is overwritten.
void triangulate_face(Below<TopologyKind::Face> v, FaceHandle f, FaceTriangulation& out);
FaceTriangulation triangulate_face(const TopologyStore& s, FaceHandle f);

}  // namespace vf
