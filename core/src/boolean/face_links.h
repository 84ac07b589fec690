// How the welded faces of a Boolean result hang together: the corners of
// faces that meet along an edge are joined at both ends of the edge, and the
// faces join into shells. An edge walked by two faces joins those two; an
// edge walked by more (solids, or a solid and a cavity, touching along it)
// joins each face's corners with its neighbour's around the edge across the
// solid between them, and each face into a shell with its neighbour across
// the empty space between them: a shell bounds one empty region, so a
// cavity that meets the outer surface along an edge stays a shell of its
// own. Corners of one point left apart become vertices of their own.
#pragma once

#include <cstdint>
#include <vector>

#include "boolean/welding.h"
#include "utilities/union_find.h"

namespace vf::Boolean {

struct Links {
    std::vector<std::uint32_t> corner_start;  // per face, one more at the end
    UnionFind corners;
    UnionFind faces;  // into shells
    // Per point, whether it ends an edge walked by more than two faces:
    // corners there may stay apart.
    std::vector<std::uint8_t> touching;
};

Links link_faces(const WeldedFaces& w);

}  // namespace vf::Boolean
