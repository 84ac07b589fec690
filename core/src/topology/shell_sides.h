// Where the faces of a shell meet, read by the vertex pairs of their sides:
// whether the shell is closed, and which faces to read reversed so that every
// two faces meeting at a side walk it in opposite directions. Edges alone
// would not do: a cell assembled into a complex holds its neighbour's face
// with the neighbour's edges, while its own faces keep their edges between
// the same (merged) vertices, so one side is reached by two edge records.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "topology/store.h"
#include "topology/views.h"
#include "topology/walks.h"
#include "utilities/errors.h"
#include "utilities/parallel.h"

namespace vf::ShellSides {

// The passes of faces along their sides: face f walks from vertex a to
// vertex b (a != b) along edge e, all given by numbers that name one record
// each (table indices, or a plan's numbers). A face is its place in the
// list, so a face listed twice is two faces.
class Passes {
public:
    struct Pass {
        std::uint32_t a, b, edge;
        std::uint32_t face_and_way;  // face << 1, and 1 when a < b
        std::uint32_t face() const noexcept { return face_and_way >> 1; }
        bool ahead() const noexcept { return (face_and_way & 1) != 0; }
    };
    static constexpr std::size_t kMaxFaces = std::size_t{1} << 31;

    void reserve(std::size_t n) { list_.reserve(n); }
    void add(std::uint32_t face, std::uint32_t a, std::uint32_t b, std::uint32_t edge) {
        if (a == b) return;  // an edge from a vertex to itself bounds nothing
        if (face >= kMaxFaces) throw KernelError("too many faces in one shell");
        list_.push_back({a, b, edge, face << 1 | std::uint32_t{a < b}});
        lowest_edge_ = std::min(lowest_edge_, edge);
        highest_edge_ = std::max(highest_edge_, edge);
    }
    // The passes added since the list held `size` of them, walked the other way.
    void reverse_since(std::size_t size) {
        for (std::size_t i = size; i < list_.size(); ++i) {
            Pass& p = list_[i];
            std::swap(p.a, p.b);
            p.face_and_way ^= 1;
        }
    }
    std::size_t size() const noexcept { return list_.size(); }
    const std::vector<Pass>& list() const noexcept { return list_; }
    // The least and greatest edge of the passes (meaningless when there are none).
    std::uint32_t lowest_edge() const noexcept { return lowest_edge_; }
    std::uint32_t highest_edge() const noexcept { return highest_edge_; }

private:
    std::vector<Pass> list_;
    std::uint32_t lowest_edge_ = 0xffffffffu, highest_edge_ = 0;
};

// Closed when every edge is passed by exactly two faces, or else, at the
// vertex pair of each edge that is not, the faces that pass it along its
// other edges make two: once the passes of one face in opposite directions
// cancel (a slit, a face folded flat onto a side bounds nothing there), two
// passes are left. No passes: closed. The lists count as one.
bool closed(std::span<const Passes> passes);

// Per face +1 to read it as it is walked, -1 to read it reversed, so that
// the two faces at every side walk it in opposite directions, each connected
// part relative to its first face, and the part of each face. None when the
// faces cannot be so read (a side not closed as above, or a contradiction).
struct Orientation {
    std::vector<std::int8_t> sign;
    std::vector<std::uint32_t> part;
    std::uint32_t parts = 0;
};
std::optional<Orientation> orient(std::span<const Passes> passes, std::size_t faces);

// Whether the faces are closed and every two faces at a side already walk
// it in opposite directions (orient would give +1 throughout), without the
// orientation's work.
bool closed_and_agreeing(std::span<const Passes> passes);

// Appends the passes of the wire as it walks its edges, for face `face`.
template <KindSet M>
void add_wire(ViewRef<M> v, WireHandle w, std::uint32_t face, Passes& out) {
    const WireRecord& r = v.at(w);
    for (std::size_t j = 0; j < r.edges.size(); ++j) {
        const EdgeRecord& e = v.at(r.edges[j]);
        const bool forward = j < r.orientations.size() ? r.orientations[j] : true;
        out.add(face, (forward ? e.start : e.end).index, (forward ? e.end : e.start).index, r.edges[j].index);
    }
}

// The passes of the faces of the store, on the pool in pieces for long
// lists, each piece under a view of its own. Holes are read as wound: what
// closed() needs.
std::vector<Passes> read(const TopologyStore& s, const std::vector<FaceHandle>& faces);

// The closed test of the faces of the store as one shell (Shell::by_faces,
// the Boolean's results).
bool closed(const TopologyStore& s, const std::vector<FaceHandle>& faces);

}  // namespace vf::ShellSides
