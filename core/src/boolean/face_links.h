// How the welded faces of a Boolean result hang together: the corners of
// faces that meet along an edge are joined at both ends of the edge, and so
// are the faces. An edge walked by two faces joins those two; an edge walked
// by more (solids touching along it) pairs each face with its neighbour
// around the edge across the solid between them. Corners of one point left
// apart become vertices of their own.
#pragma once

#include <cstdint>
#include <vector>

#include "boolean/welding.h"
#include "utilities/union_find.h"

namespace vf::Boolean {

struct Links {
    std::vector<std::uint32_t> corner_start;  // per face, one more at the end
    UnionFind corners;
    UnionFind faces;
};

Links link_faces(const WeldedFaces& w);

}  // namespace vf::Boolean
