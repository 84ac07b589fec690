// Faces given back as they are, found before the welding, so that the
// welding and everything after it work only around the cut.
//
// A polygon is settled when it came through whole from a face that will be
// given back, comes near neither the other cell nor any piece, sits at
// vertices that no other vertex comes within the weld distance of, and has
// every edge walked once each way; and when every polygon at its vertices
// is settled too, as are all polygons of its face. The welding would leave
// such a polygon as it is and give its corners its own vertices. Settled
// polygons that touch no unsettled one are left out of the welding
// altogether ("away"); the others go through it, with their edges between
// untouched vertices known to be walked both ways.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "boolean/polygon_plane.h"
#include "boolean/result_assembly.h"

namespace vf::Boolean {

struct Settled {
    std::vector<std::uint8_t> away;    // per polygon of the list
    std::vector<std::uint8_t> paired;  // per corner (numbered through the list): its edge is walked both ways
    // Settled polygons that share an edge, each pair once.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> across;
    std::size_t count = 0;  // polygons away
};

// `reusable` marks the sources all of whose polygons came through whole and
// that are not turned round.
Settled settle(const std::vector<ClipPolygon>& polygons, const InputFaces& inputs,
               const std::vector<std::uint8_t>& reusable);

}  // namespace vf::Boolean
