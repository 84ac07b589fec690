// Copies of many faces at once under a matrix, for the transforms of faces,
// shells and cells. A copy has the topology of its source: a new vertex per
// source vertex and a new edge (made for sharing) per source edge, wires over
// them walking as the source wires do, with their closed flags, the faces,
// and for a shell a shell with the source's closed flag. So two edges
// between the same two vertices stay two (a face of an assembled cell can
// hold such a pair), and an edge the source's faces share stays shared. Each
// new edge runs the way the copy's walk first takes it, as Wire::by_vertices
// makes edges: for a source whose vertex pairs have one edge each, the
// records come out as the one-record writers (add_vertex, Wire::by_vertices,
// add_face, Shell::by_faces) make them one after another. The sources are
// read in pieces on the pool, a view per piece; the copies are one write.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "geometry/matrix_util.h"
#include "topology/store.h"

namespace vf::FaceCopy {

// The faces' wires as their records hold them, flat, face after face: per
// edge use the edge, whether the wire walks it from its start, and the
// vertices the walk leaves and reaches along it (two entries of `walk`);
// wire w owns the uses [wire_end[w - 1] .. wire_end[w]), face f the wires
// [face_end[f - 1] .. face_end[f]), outer wire first.
struct Plan {
    std::vector<EdgeHandle> edges;
    std::vector<std::uint8_t> forward;  // bytes, not bits: pushed and joined a use at a time
    std::vector<VertexHandle> walk;
    std::vector<std::uint32_t> wire_end;
    std::vector<std::uint8_t> wire_closed;
    std::vector<std::uint32_t> face_end;
    std::optional<bool> shell_closed;  // read from a shell: its closed flag
    // The index ranges of the vertices in `walk` and of `edges`, taken as
    // they are read (on the pool), for numbering them.
    struct Range {
        std::uint32_t lo = std::numeric_limits<std::uint32_t>::max(), hi = 0;
        void take(std::uint32_t i) noexcept {
            lo = std::min(lo, i);
            hi = std::max(hi, i);
        }
        void take(const Range& r) noexcept {
            lo = std::min(lo, r.lo);
            hi = std::max(hi, r.hi);
        }
    };
    Range vertex_range, edge_range;
};

// Refuses a stale face, and a wire that walks fewer than two vertices ("Wire
// requires at least 2 vertices": an empty wire, or a closed wire of one edge).
Plan read(const TopologyStore& s, const std::vector<FaceHandle>& faces);
// The shell's faces, and its closed flag.
Plan read_shell(const TopologyStore& s, ShellHandle shell);

struct Copies {
    std::vector<FaceHandle> faces;
    std::optional<ShellHandle> shell;  // for a plan read from a shell
};

// The copies under the matrix, in one write: new vertices (each source vertex
// once, in the order the wires first walk them), then wire by wire the new
// edges it is the first to use and the wire, each face after its wires, and
// the shell. Refuses a stale vertex or edge before anything is appended.
// The plan's walk is given up on the way (memory peaks in the write).
Copies write(TopologyStore& s, Plan&& plan, const Matrix4& m);

}  // namespace vf::FaceCopy
