// Turning the kept polygons of a Boolean operation into a cell of the store.
//
// Polygons cut from different faces meet at points computed separately, so
// before any record is made their corners are welded (within kWeldDistance,
// the first point of a cluster kept), corners of one polygon lying on another
// polygon's edge are inserted into that edge, and slivers without area are
// dropped. The faces then share vertices and, through the edge-sharing map,
// edges: the result shell is closed when the pieces close up.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "boolean/polygon_plane.h"
#include "topology/store.h"

namespace vf::Boolean {

inline constexpr double kWeldDistance = 1e-9;

// Corners as indices into one welded point list.
struct WeldedFaces {
    std::vector<Point3> points;
    std::vector<std::vector<std::uint32_t>> faces;
    std::vector<std::uint32_t> source;  // each face's ClipPolygon::source
};

// Welds the corners, drops repeats and faces without area, splits edges at
// the welded corners that lie on them, and joins pieces of one source face
// that share an edge. Faces keep the order of the polygons (a joined face
// stands where its first piece stood). Pieces of different faces must carry
// different sources.
WeldedFaces weld_polygons(const std::vector<ClipPolygon>& polygons);

// Each face's connected part (faces joined by a shared edge) and the signed
// volume of each part: positive for an outward-facing part, negative for the
// wall of a cavity.
struct Parts {
    std::vector<std::uint32_t> part_of_face;
    std::vector<double> signed_volume;
};
Parts connected_parts(const WeldedFaces& welded);

// New vertices, edges, wires and faces for the welded faces (made in order on
// one thread while the connected parts are found on another), then a cell:
// the outward parts form the outer shell in face order, each cavity part an
// inner shell. Nothing when no face is left.
std::optional<CellHandle> assemble_cell(TopologyStore& s, const std::vector<ClipPolygon>& polygons);

}  // namespace vf::Boolean
