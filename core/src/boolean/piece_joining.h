// Pieces of one face joined again across their shared edges: the planes of
// the other cell's tree cut faces apart in places where nothing of the
// result's boundary runs, and the pieces on one side of such a cut make one
// face of the result.
#pragma once

#include <cstdint>
#include <vector>

#include "boolean/welding.h"

namespace vf::Boolean {

// Joins the pieces of one source face that share an edge, for the sources
// `join` marks; a joined face stands where its first piece stood. Returns the
// positions (before joining) of the faces left, in order. Pieces of different
// faces must carry different sources.
std::vector<std::uint32_t> join_pieces(std::vector<std::vector<std::uint32_t>>& faces,
                                       const std::vector<std::uint32_t>& source, const std::vector<std::uint8_t>& join);

// Corners the cuts left on the outlines of faces that no face needs: a point
// made by this operation (no corner of a polygon that came through uncut),
// lying straight between the same two neighbours in the only two faces that
// have it, is dropped from both. The faces then meet along one edge as they
// did before the cut, a face kept whole beside a cut one gets its own
// corners back, and the result carries no corner the next operation could
// cut away on one side only.
void drop_straight_corners(WeldedFaces& w);

}  // namespace vf::Boolean
