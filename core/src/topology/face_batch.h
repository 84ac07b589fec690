// Many new faces at once over existing and new vertices, written as one
// plan: the results of the Boolean operations (thousands of faces) and the
// faces of solids. Each ring is what Wire::by_vertices makes of its corners
// (the ring rule, wire.h), its edges shared with every edge made for sharing
// between the same two vertices; the records cost a few lock acquisitions
// per call rather than several per record.
#pragma once

#include <cstdint>
#include <vector>

#include "dictionary/dictionary.h"
#include "topology/store.h"

namespace vf::FaceBatch {

// Corners are vertex numbers: below existing.size() an existing vertex,
// from there on the new vertex new_points[number - existing.size()].
// Ring r walks walk[ring_end[r - 1] .. ring_end[r]); face f owns rings
// [face_end[f - 1] .. face_end[f]), outer ring first. A ring of fewer than
// two corners is refused; one of two is an open wire of one edge.
struct Plan {
    std::vector<VertexHandle> existing;
    std::vector<Point3> new_points;
    std::vector<std::uint32_t> walk;
    std::vector<std::uint32_t> ring_end;
    std::vector<std::uint32_t> face_end;
    std::vector<Dictionary> dictionaries;  // per face (empty ones allowed), or none at all
};

// The new faces in plan order. New vertices are made in the order of their
// first use in the walk, unused ones not at all. Refuses a stale existing
// vertex before anything is appended.
std::vector<FaceHandle> write(TopologyStore& s, Plan plan);

}  // namespace vf::FaceBatch
