/*
 * Collects new records in flat lists without touching the store. Each maker takes the list's
 * current size as the record's plan number, appends the data and adds the kind to order_, which
 * keeps the sequence across kinds. Children of varying number lie end to end in one list per
 * parent kind, and a record stores only where its own stop, so they begin where the previous
 * record's stopped. SharedEdges sits on top and plans one edge per vertex pair.
 */
#include "topology/write_plan.h"

#include <algorithm>
#include <limits>

#include "utilities/interrupt.h"

namespace vf {

using K = TopologyKind;

namespace {

// The next plan number of a list: refused once it would reach the codes of
// existing records.
template <class L>
std::uint32_t end_of(const L& list) {
    if (list.size() >= WritePlan::kPlanNumbers) throw KernelError("a write plan is too large");
    return list.size();
}

}  // namespace

VertexRef WritePlan::vertex(Point3 p) {
    const auto n = end_of(vertices_);
    vertices_.push_back(p);
    order_.push_back(K::Vertex);
    return VertexRef::planned(n);
}

EdgeRef WritePlan::edge(VertexRef start, VertexRef end) {
    const auto n = end_of(edges_);
    edges_.push_back({code(start), code(end), false});
    order_.push_back(K::Edge);
    return EdgeRef::planned(n);
}

// Does not look for an earlier request of the same pair. The edge takes a plan number even if the
// write ends up using an existing edge, which Written then gives under that number.
EdgeRef WritePlan::new_shared_edge(VertexRef start, VertexRef end) {
    const auto n = end_of(edges_);
    edges_.push_back({code(start), code(end), true});
    order_.push_back(K::Edge);
    return EdgeRef::planned(n);
}

WireRef WritePlan::wire(std::span<const EdgeUse> uses, bool closed) {
    const auto n = end_of(wire_end_);
    for (std::size_t i = 0; i < uses.size(); ++i) {
        interrupt::poll_every(i);
        uses_.push_back({code(uses[i].edge), uses[i].forward});
    }
    // Taken after the uses are appended: wires of 3 and then 2 edges store 3 and 5, and a wire
    // without uses repeats the previous end.
    wire_end_.push_back(end_of(uses_));
    wire_closed_.push_back(closed ? 1 : 0);
    order_.push_back(K::Wire);
    return WireRef::planned(n);
}

FaceRef WritePlan::face(WireRef outer, std::span<const WireRef> inner, Dictionary dictionary) {
    const auto n = end_of(face_end_);
    face_wires_.push_back(code(outer));
    for (WireRef w : inner) face_wires_.push_back(code(w));
    face_end_.push_back(end_of(face_wires_));
    // The list stays empty until a face brings a non-empty dictionary. If face 2 is the first, the
    // resize to 3 gives faces 0 and 1 empty ones; from then on every face adds an entry, so the
    // index stays the face's plan number.
    if (dictionary.size() > 0 || !face_dictionaries_.empty()) {
        face_dictionaries_.resize(n + 1);
        face_dictionaries_[n].swap(dictionary);
    }
    order_.push_back(K::Face);
    return FaceRef::planned(n);
}

ShellRef WritePlan::shell(std::span<const FaceRef> faces, bool closed) {
    const auto n = end_of(shell_end_);
    for (std::size_t i = 0; i < faces.size(); ++i) {
        interrupt::poll_every(i);
        shell_faces_.push_back(code(faces[i]));
    }
    shell_end_.push_back(end_of(shell_faces_));
    shell_closed_.push_back(closed ? 1 : 0);
    order_.push_back(K::Shell);
    return ShellRef::planned(n);
}

CellRef WritePlan::cell(ShellRef outer, std::span<const ShellRef> inner) {
    const auto n = end_of(cell_end_);
    cell_shells_.push_back(code(outer));
    for (ShellRef sh : inner) cell_shells_.push_back(code(sh));
    cell_end_.push_back(end_of(cell_shells_));
    order_.push_back(K::Cell);
    return CellRef::planned(n);
}

CellComplexRef WritePlan::cell_complex(std::span<const CellRef> cells) {
    const auto n = end_of(complex_end_);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        interrupt::poll_every(i);
        complex_cells_.push_back(code(cells[i]));
    }
    complex_end_.push_back(end_of(complex_cells_));
    order_.push_back(K::CellComplex);
    return CellComplexRef::planned(n);
}

PlanRef<K::Cluster> WritePlan::cluster(std::span<const MemberRef> members) {
    const auto n = end_of(cluster_end_);
    for (std::size_t i = 0; i < members.size(); ++i) {
        interrupt::poll_every(i);
        // Members can be of mixed kinds, so they are stored whole, with their kind, instead of as
        // codes into a list of one kind.
        members_.push_back(members[i]);
    }
    cluster_end_.push_back(end_of(members_));
    order_.push_back(K::Cluster);
    return PlanRef<K::Cluster>::planned(n);
}

// Changes capacity only, so plan numbers are unaffected and a low estimate just lets the lists
// grow later. The indices of `more` follow the order of kinds used in count().
void WritePlan::reserve(const RecordCounts& more, std::size_t edge_uses, std::size_t shell_faces) {
    auto room = [](auto& list, std::size_t n) { list.reserve(static_cast<std::uint32_t>(list.size() + n)); };
    room(vertices_, more[0]);
    room(edges_, more[1]);
    room(wire_end_, more[2]);
    room(wire_closed_, more[2]);
    room(uses_, edge_uses);
    room(face_end_, more[3]);
    // Counts one wire per face, the outer one; inner wires are not included in the room.
    room(face_wires_, more[3]);
    room(shell_faces_, shell_faces);
    room(shell_end_, more[4]);
    room(shell_closed_, more[4]);
    room(cell_end_, more[5]);
    room(complex_end_, more[6]);
    room(cluster_end_, more[7]);
    std::size_t total = 0;
    for (std::size_t n : more) total += n;
    room(order_, total);
}

std::size_t WritePlan::count(TopologyKind k) const noexcept {
    switch (k) {
        case K::Vertex: return vertices_.size();
        case K::Edge: return edges_.size();
        case K::Wire: return wire_end_.size();
        case K::Face: return face_end_.size();
        case K::Shell: return shell_end_.size();
        case K::Cell: return cell_end_.size();
        case K::CellComplex: return complex_end_.size();
        case K::Cluster: return cluster_end_.size();
    }
    return 0;
}

EdgeUse SharedEdges::use(WritePlan& plan, VertexRef a, VertexRef b) {
    // Bit 32 keeps new vertices apart from existing ones with the same index: existing 5 codes as
    // 5, planned 5 as 4294967301.
    auto code = [](VertexRef v) { return v.made() ? (std::uint64_t{1} << 32 | v.handle.index) : std::uint64_t{v.handle.index}; };
    const std::uint64_t ca = code(a), cb = code(b);
    // Ordering the two codes gives a to b and b to a the same key.
    const Key key{std::min(ca, cb), std::max(ca, cb)};
    // Forward is relative to the start the edge was first asked with: after use(a, b), a call
    // use(b, a) returns the same edge with false.
    if (const Entry* e = index_.find(key)) return {e->edge, e->start == a};
    const EdgeRef e = plan.new_shared_edge(a, b);
    index_.insert_or_assign(key, {e, a});
    return {e, true};
}

}  // namespace vf
