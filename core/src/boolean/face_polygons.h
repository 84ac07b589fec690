// A cell's faces copied out of the store as convex polygons, the input of the
// partition trees and of the clipping.
#pragma once

#include <cstdint>
#include <vector>

#include "boolean/local_frame.h"
#include "boolean/polygon_plane.h"
#include "topology/store.h"

namespace vf::Boolean {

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
// face without a normal gives nothing. Reads the store on the worker pool.
CellPolygons face_polygons(const TopologyStore& s, const std::vector<FaceHandle>& faces,
                           const LocalFrame& frame = {});

}  // namespace vf::Boolean
