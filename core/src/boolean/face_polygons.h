// A cell's faces copied out of the store as convex polygons, the input of the
// partition trees and of the clipping.
#pragma once

#include <cstdint>
#include <vector>

#include "boolean/local_frame.h"
#include "boolean/polygon_plane.h"
#include "topology/shell_sides.h"
#include "topology/store.h"

namespace vf::Boolean {

// A list of faces read once: each face's rings as vertex walks
// (Wire::vertices, outer ring first) with the corners' coordinates, and the
// extent of them all. Read on the pool in runs of faces, each run under one
// view of the faces and the kinds below them.
struct FaceRings {
    struct Run {
        std::vector<std::uint32_t> ring_end;  // per ring, into the corners
        std::vector<std::uint32_t> face_end;  // per face, into the rings
        std::vector<VertexHandle> vertices;   // per corner
        std::vector<Point3> points;           // per corner
        // Per face: each of its wires runs edge to edge, every edge ending
        // where the next starts. A later assembly that rewires a neighbour's
        // edges can leave a face whose ring jumps between two vertices at one
        // place: its record cannot be a face of a closed result.
        std::vector<std::uint8_t> chained;
    };
    std::vector<Run> runs;  // faces in list order, kFacesPerRun to a run
    // Per run, its faces' passes along their sides (faces numbered in the
    // whole list; a hole wound as its outline read backwards, as
    // Shell::volume reads it).
    std::vector<ShellSides::Passes> passes;
    Point3 lo, hi;          // six zeros when there are no corners
    bool finite = true;     // every corner finite
    // Per face, whether its polygons walk it backwards (input_orientation.h);
    // empty when none does.
    std::vector<std::uint8_t> reversed;

    static constexpr std::size_t kFacesPerRun = 64;
};

FaceRings read_faces(const TopologyStore& s, const std::vector<FaceHandle>& faces);

// The polygons of a list of faces, with the vertex record of every corner,
// so that a face kept whole can be given back as itself.
struct CellPolygons {
    std::vector<ClipPolygon> polygons;        // `original` is each one's position here
    std::vector<std::uint32_t> corner_start;  // per polygon, into `corners`; one more at the end
    std::vector<VertexHandle> corners;        // the vertex of each corner, polygons in order
    std::vector<std::uint32_t> per_face;      // how many polygons each face gave
};

// The faces as convex polygons in the frame's coordinates, in list order: a
// convex face without holes gives itself, any other face its triangulation; a
// face without a normal gives nothing. Works on the pool.
CellPolygons face_polygons(const FaceRings& faces, const LocalFrame& frame);
CellPolygons face_polygons(const TopologyStore& s, const std::vector<FaceHandle>& faces,
                           const LocalFrame& frame = {});

}  // namespace vf::Boolean
