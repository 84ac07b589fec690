// Turning the kept polygons of a Boolean operation into a cell of the store.
//
// The polygons are welded (welding.h) and the pieces of one face joined
// again (piece_joining.h) before any record is made. Faces that came through
// whole are given back as themselves, and the pieces around them use their
// vertices; faces then share vertices and, through edge sharing,
// edges, so the result shell is closed when the pieces close up.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "boolean/local_frame.h"
#include "boolean/polygon_plane.h"
#include "topology/store.h"

namespace vf::Boolean {

// The input faces behind the polygons' sources and originals.
struct InputFaces {
    std::vector<FaceHandle> faces;            // by source
    std::vector<std::uint32_t> per_face;      // polygons each source face gave
    std::vector<std::uint32_t> corner_start;  // by original, into `corners`
    std::vector<VertexHandle> corners;        // the vertex of every corner of an original polygon
    // By original: comes near the other cell's faces, or beside a polygon of
    // its own cell that does (whose pieces may lie there).
    std::vector<std::uint8_t> close;
    std::uint32_t reversed_from = 0xffffffffu;  // sources from here on were turned round
    // By source: its wires run edge to edge (FaceRings::Run::chained), so it
    // can be given back as itself; empty when all do.
    std::vector<std::uint8_t> chained;
};

// The records of the result and its cell. Faces whose polygons all came
// through uncut and unchanged are the input records themselves; other faces
// are new, and a new face made from an uncut face carries a copy of its
// dictionary. Edges used by more than two faces are paired around the edge,
// and vertices are split where faces meet only there, so that every edge of
// the result is used by two faces. The outward parts form the outer shell in
// face order, each cavity part an inner shell. Nothing when no face is left.
std::optional<CellHandle> assemble_cell(TopologyStore& s, const std::vector<ClipPolygon>& polygons,
                                        const InputFaces& inputs, const LocalFrame& frame);

}  // namespace vf::Boolean
