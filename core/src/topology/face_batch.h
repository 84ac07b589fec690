// Many new faces at once over existing and new vertices, written as one
// plan: the faces of solids, and the results of the Boolean operations
// (thousands of faces) with their shells and cell. Each ring is what Wire::by_vertices makes of its corners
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

// The shells of one cell over a batch's faces and faces kept as they are,
// outer shell first: an entry of `faces` below kept.size() is the existing
// face kept[entry], from there on the batch's new face entry - kept.size();
// shell k lists faces[shell_end[k - 1] .. shell_end[k]).
struct CellShells {
    std::vector<FaceHandle> kept;
    std::vector<std::uint32_t> faces;
    std::vector<std::uint32_t> shell_end;
};

// The batch's faces, the shells and their cell in one write. Each shell is
// closed as ShellSides::closed would find its faces once written, decided
// before the write from the rings and the kept faces. Refuses shells out of
// order or naming no face, and a stale kept face, before anything is
// appended.
CellHandle write_cell(TopologyStore& s, Plan plan, const CellShells& cell);

}  // namespace vf::FaceBatch
