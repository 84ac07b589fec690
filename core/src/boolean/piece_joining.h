// Pieces of one face joined again across their shared edges: the planes of
// the other cell's tree cut faces apart in places where nothing of the
// result's boundary runs, and the pieces on one side of such a cut make one
// face of the result.
#pragma once

#include <cstdint>
#include <vector>

namespace vf::Boolean {

// Joins the pieces of one source face that share an edge, for the sources
// `join` marks; a joined face stands where its first piece stood. Returns the
// positions (before joining) of the faces left, in order. Pieces of different
// faces must carry different sources.
std::vector<std::uint32_t> join_pieces(std::vector<std::vector<std::uint32_t>>& faces,
                                       const std::vector<std::uint32_t>& source, const std::vector<std::uint8_t>& join);

}  // namespace vf::Boolean
