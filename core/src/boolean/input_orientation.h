// A cell's faces read the way its shells hold them. A cell of a complex holds
// its neighbour's face on their common side, wound as the neighbour's
// outside: the Boolean reads each face with the orientation its shell gives
// it (by the sides it shares with the shell's other faces), not by its own
// winding alone.
#pragma once

#include <cstdint>
#include <vector>

#include "boolean/face_polygons.h"
#include "topology/store.h"

namespace vf::Boolean {

// Per face of `faces` (Cell::faces of c: the outer shell's, then the inner
// shells'), read as `rings`: whether to read it reversed; empty when every
// face is read as it is wound. A connected part of a shell whose faces agree
// with each other is read as wound; one whose faces disagree is turned so
// that it encloses positive volume (negative in an inner shell, a cavity).
// Faces that cannot be oriented by their sides are read as wound.
std::vector<std::uint8_t> faces_to_reverse(const TopologyStore& s, CellHandle c, const std::vector<FaceHandle>& faces,
                                           const FaceRings& rings);

}  // namespace vf::Boolean
