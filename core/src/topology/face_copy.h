// Copies of many faces at once under a matrix, for the transforms of faces,
// shells and cells. The sources are read under one hold of the faces, wires
// and edges locks; the copies are appended under one hold of every table they
// touch, so copying costs a few lock acquisitions per call rather than several
// per record. The records, their parent lists and their identifiers come out
// as the one-record writers (add_vertex, Wire::by_vertices, add_face,
// Shell::by_faces) would make them one after another.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/matrix_util.h"
#include "topology/store.h"

namespace vf::FaceCopy {

// The faces' rings as vertex walks (Wire::vertices), flat: ring r walks
// walk[ring_end[r - 1] .. ring_end[r]), face f owns rings [face_end[f - 1] .. face_end[f]),
// outer ring first.
struct Plan {
    std::vector<VertexHandle> walk;
    std::vector<std::uint32_t> ring_end;
    std::vector<bool> ring_closed;
    std::vector<std::uint32_t> face_end;
};

// Refuses a stale face and a ring of fewer than two vertices ("Wire requires
// at least 2 vertices"), which could not be rebuilt.
Plan read(const TopologyStore& s, const std::vector<FaceHandle>& faces);

struct Copies {
    std::vector<FaceHandle> faces;
    std::optional<ShellHandle> shell;  // with `as_shell`
};

// New vertices (each source vertex once, in walk order) through the matrix,
// one wire per ring over shared new edges, the faces, and with `as_shell` a
// shell over them (closed by ShellSides::closed over the copy's edges).
// Refuses a stale vertex before anything is appended.
Copies write(TopologyStore& s, const Plan& plan, const Matrix4& m, bool as_shell);

}  // namespace vf::FaceCopy
