// Turning the kept polygons of a Boolean operation into a cell of the store.
//
// Polygons cut from different faces meet at points computed separately, so
// before any record is made their corners are welded (within kWeldDistance
// of the operation's frame, the first point of a cluster kept), corners of
// one polygon lying on another polygon's edge are inserted into that edge,
// and slivers without area are dropped. Faces that came through whole are
// given back as themselves, and the pieces around them use their vertices;
// faces then share vertices and, through edge sharing, edges, so the
// result shell is closed when the pieces close up.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "boolean/local_frame.h"
#include "boolean/polygon_plane.h"
#include "topology/store.h"

namespace vf::Boolean {

inline constexpr double kWeldDistance = 1e-9;

// Corners as indices into one welded point list.
struct WeldedFaces {
    std::vector<Point3> points;
    std::vector<std::vector<std::uint32_t>> faces;
    std::vector<std::uint32_t> source;    // each face's ClipPolygon::source
    std::vector<std::uint32_t> original;  // and its ClipPolygon::original
    std::vector<std::uint8_t> unchanged;  // no corner dropped or inserted by the welding
    std::vector<Point3> normal;           // the plane normal of its source face
};

// Welds the corners, drops repeats and faces without area, and splits edges
// at the welded corners that lie on them. Faces keep the order of the
// polygons.
WeldedFaces weld_polygons(const std::vector<ClipPolygon>& polygons);

// Joins the pieces of one source face that share an edge, for the sources
// `join` marks; a joined face stands where its first piece stood. Returns the
// positions (before joining) of the faces left, in order. Pieces of different
// faces must carry different sources.
std::vector<std::uint32_t> join_pieces(std::vector<std::vector<std::uint32_t>>& faces,
                                       const std::vector<std::uint32_t>& source, const std::vector<std::uint8_t>& join);

// The input faces behind the polygons' sources and originals.
struct InputFaces {
    std::vector<FaceHandle> faces;            // by source
    std::vector<std::uint32_t> per_face;      // polygons each source face gave
    std::vector<std::uint32_t> corner_start;  // by original, into `corners`
    std::vector<VertexHandle> corners;        // the vertex of every corner of an original polygon
    std::uint32_t reversed_from = 0xffffffffu;  // sources from here on were turned round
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
