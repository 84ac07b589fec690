#include "topology/face_copy.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <string>

#include "topology/shell.h"
#include "topology/views.h"
#include "topology/walks.h"
#include "topology/write_plan.h"
#include "utilities/errors.h"
#include "utilities/flat_hash.h"
#include "utilities/interrupt.h"
#include "utilities/parallel.h"

namespace vf::FaceCopy {

namespace {

// Faces read per piece of work on the pool, each piece under a view of its own.
constexpr std::size_t kFacesPerPiece = 1024;

// Appends the wires of faces [from, to).
void read_faces(const TopologyStore& s, const FaceHandle* from, const FaceHandle* to, Plan& p) {
    p.face_end.reserve(p.face_end.size() + (to - from));
    p.wire_end.reserve(p.wire_end.size() + (to - from));
    ReadView<TopologyKind::Face, TopologyKind::Wire, TopologyKind::Edge> view(s);
    auto wire = [&](WireHandle w) {
        const WireRecord& r = view.at(w);
        const std::size_t n = r.edges.size();
        // What Wire::vertices walks: each edge's entry, and the last one's far
        // end when the wire is open.
        if ((n == 0 ? 0 : r.closed ? n : n + 1) < 2) throw KernelError("Wire requires at least 2 vertices");
        for (std::size_t i = 0; i < n; ++i) {
            const EdgeRecord& e = view.at(r.edges[i]);
            const bool forward = i < r.orientations.size() ? r.orientations[i] : true;
            p.edges.push_back(r.edges[i]);
            p.forward.push_back(forward);
            p.walk.push_back(forward ? e.start : e.end);
            p.walk.push_back(forward ? e.end : e.start);
        }
        p.wire_end.push_back(static_cast<std::uint32_t>(p.edges.size()));
        p.wire_closed.push_back(r.closed);
    };
    for (const FaceHandle* f = from; f != to; ++f) {
        Walk::face_wires(view, *f, wire);
        p.face_end.push_back(static_cast<std::uint32_t>(p.wire_end.size()));
    }
}

// The pieces' plans one after another, their numbers moved on.
Plan joined(std::vector<Plan>& parts) {
    Plan p;
    std::size_t uses = 0, wires = 0, faces = 0;
    for (const Plan& part : parts) uses += part.edges.size(), wires += part.wire_end.size(), faces += part.face_end.size();
    if (2 * uses >= std::numeric_limits<std::uint32_t>::max()) throw KernelError("too many edges to copy");
    p.edges.reserve(uses);
    p.forward.reserve(uses);
    p.walk.reserve(2 * uses);
    p.wire_end.reserve(wires);
    p.wire_closed.reserve(wires);
    p.face_end.reserve(faces);
    for (Plan& part : parts) {
        interrupt::poll();
        const auto use_at = static_cast<std::uint32_t>(p.edges.size());
        const auto wire_at = static_cast<std::uint32_t>(p.wire_end.size());
        p.edges.insert(p.edges.end(), part.edges.begin(), part.edges.end());
        p.forward.insert(p.forward.end(), part.forward.begin(), part.forward.end());
        p.walk.insert(p.walk.end(), part.walk.begin(), part.walk.end());
        for (std::uint32_t end : part.wire_end) p.wire_end.push_back(use_at + end);
        p.wire_closed.insert(p.wire_closed.end(), part.wire_closed.begin(), part.wire_closed.end());
        for (std::uint32_t end : part.face_end) p.face_end.push_back(wire_at + end);
        part = Plan{};
    }
    return p;
}

Plan read_all(const TopologyStore& s, const std::vector<FaceHandle>& faces) {
    const std::size_t pieces = (faces.size() + kFacesPerPiece - 1) / kFacesPerPiece;
    if (pieces <= 1) {
        Plan p;
        read_faces(s, faces.data(), faces.data() + faces.size(), p);
        if (2 * p.edges.size() >= std::numeric_limits<std::uint32_t>::max()) throw KernelError("too many edges to copy");
        return p;
    }
    // A large list read in pieces on the pool; a refusal is that of the
    // first face refused, as when read in order.
    std::vector<Plan> parts(pieces);
    std::vector<std::exception_ptr> refusals(pieces);
    parallel::for_each_in_pieces(pieces, 1, [&](std::size_t k) {
        const std::size_t from = k * kFacesPerPiece, to = std::min(faces.size(), from + kFacesPerPiece);
        try {
            read_faces(s, faces.data() + from, faces.data() + to, parts[k]);
        } catch (...) {
            refusals[k] = std::current_exception();
        }
    });
    for (const std::exception_ptr& refusal : refusals)
        if (refusal) std::rethrow_exception(refusal);
    return joined(parts);
}

}  // namespace

Plan read(const TopologyStore& s, const std::vector<FaceHandle>& faces) {
    return out_of_memory_for([&] { return "the copy of " + std::to_string(faces.size()) + " faces"; },
                             [&] { return read_all(s, faces); });
}

Plan read_shell(const TopologyStore& s, ShellHandle shell) {
    Plan p = read(s, Shell::faces(s, shell));
    p.shell_closed = Shell::is_closed(s, shell);
    return p;
}

namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// Source records numbered in order of first appearance. The source records
// of one entity usually sit close together in their table, so a direct table
// over their index range serves when it is not much wider than the number of
// uses; a hash map otherwise.
template <class H>
class FirstUses {
public:
    // `uses`: the handles that will be numbered, for the table's range.
    template <class Handles>
    explicit FirstUses(const Handles& uses) {
        std::uint32_t lo = kNone, hi = 0;
        std::size_t i = 0;
        for (H h : uses) {
            interrupt::poll_every(i++);
            lo = std::min(lo, h.index);
            hi = std::max(hi, h.index);
        }
        if (uses.size() > 0 && std::size_t(hi - lo) < 4 * uses.size() + 64) {
            lo_ = lo;
            slots_.assign(std::size_t(hi - lo) + 1, kNone);
        } else {
            hashed_.reserve(uses.size());
        }
    }

    std::uint32_t number(H h) {
        std::uint32_t* slot = slots_.empty() ? hashed_.find(h) : &slots_[h.index - lo_];
        if (slot && *slot != kNone) {
            // Two handles of one slot with different identifiers cannot both be
            // valid: refuse the later one.
            if (sources_[*slot] != h) throw StaleHandleError(H::kind, h.id, h.index);
            return *slot;
        }
        const auto n = static_cast<std::uint32_t>(sources_.size());
        sources_.push_back(h);
        if (slot) *slot = n;
        else hashed_.insert_or_assign(h, n);
        return n;
    }
    const std::vector<H>& sources() const noexcept { return sources_; }

private:
    std::uint32_t lo_ = 0;
    std::vector<std::uint32_t> slots_;
    FlatHashMap<H, std::uint32_t> hashed_;
    std::vector<H> sources_;
};

Copies write_all(TopologyStore& s, const Plan& p, const Matrix4& m) {
    const std::size_t uses_count = p.edges.size(), nf = p.face_end.size(), nw = p.wire_end.size();
    // The source vertices in the order the wires first walk them: per wire
    // the vertex each use leaves, then those the uses reach (for a ring these
    // are the next uses' again; an open wire's last one comes after the
    // others); per use the numbers of both.
    FirstUses<VertexHandle> vertices(p.walk);
    std::vector<std::uint32_t> leaves(uses_count), reaches(uses_count);
    for (std::uint32_t w = 0, begin = 0; w < nw; begin = p.wire_end[w++]) {
        interrupt::poll_every<6>(w);
        const std::uint32_t end = p.wire_end[w];
        for (std::uint32_t u = begin; u < end; ++u) leaves[u] = vertices.number(p.walk[2 * u]);
        for (std::uint32_t u = begin; u < end; ++u) {
            const std::uint32_t next = u + 1 < end ? u + 1 : begin;
            reaches[u] = p.walk[2 * u + 1] == p.walk[2 * next] ? leaves[next] : vertices.number(p.walk[2 * u + 1]);
        }
    }
    FirstUses<EdgeHandle> edges(p.edges);
    std::vector<std::uint32_t> edge_of(uses_count);
    for (std::uint32_t u = 0; u < uses_count; ++u) {
        interrupt::poll_every(u);
        edge_of[u] = edges.number(p.edges[u]);
    }
    const std::size_t nv = vertices.sources().size(), ne = edges.sources().size();
    const bool shell = p.shell_closed.has_value();
    WritePlan plan;
    plan.reserve({nv, ne, nw, nf, shell ? 1u : 0u, 0, 0, 0}, uses_count);
    {
        // New vertices first, each source vertex once, in walk order.
        ReadView<TopologyKind::Vertex> view(s);
        const std::vector<VertexHandle>& sources = vertices.sources();
        for (std::size_t i = 0; i < sources.size(); ++i) {
            interrupt::poll_every(i);
            plan.vertex(MatrixUtil::apply(m, view.point(sources[i])));
        }
    }
    // Each new edge runs the way the walk first takes it, as Wire::by_vertices
    // would make it (edges are numbered in order of first use, and made
    // there); a use walks it forward when it walks the source edge as that
    // first use does.
    std::vector<std::uint8_t> first_forward(ne);
    std::uint32_t planned_edges = 0;
    std::vector<EdgeUse> uses;
    std::vector<WireRef> wires;
    std::vector<FaceRef> faces;
    faces.reserve(nf);
    for (std::uint32_t f = 0, w = 0, begin = 0; f < nf; ++f) {
        interrupt::poll_every<6>(f);
        wires.clear();
        for (; w < p.face_end[f]; begin = p.wire_end[w++]) {
            uses.clear();
            for (std::uint32_t u = begin; u < p.wire_end[w]; ++u) {
                const std::uint32_t e = edge_of[u];
                if (e == planned_edges) {
                    plan.new_shared_edge(VertexRef::planned(leaves[u]), VertexRef::planned(reaches[u]));
                    first_forward[e] = p.forward[u];
                    ++planned_edges;
                }
                uses.push_back({EdgeRef::planned(e), p.forward[u] == first_forward[e]});
            }
            wires.push_back(plan.wire(uses, p.wire_closed[w] != 0));
        }
        faces.push_back(plan.face(wires.front(), std::span(wires).subspan(1)));
    }
    if (shell) plan.shell(faces, *p.shell_closed);

    Copies out;
    out.faces.reserve(nf);  // before the write: nothing may fail after it
    const Written written = vf::write(s, std::move(plan));
    out.faces.assign(written.faces.begin(), written.faces.end());
    if (shell) out.shell = written.shells[0];
    return out;
}

}  // namespace

Copies write(TopologyStore& s, const Plan& p, const Matrix4& m) {
    return out_of_memory_for([&] { return "the copy of " + std::to_string(p.face_end.size()) + " faces"; },
                             [&] { return write_all(s, p, m); });
}

}  // namespace vf::FaceCopy
