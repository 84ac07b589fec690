#include "topology/write_plan.h"

#include <algorithm>
#include <limits>

namespace vf {

using K = TopologyKind;

namespace {

template <class T, class Src>
void append(SmallVector<T, 1>& list, const Src& items) {
    for (const auto& item : items) list.push_back(item);
}

template <class L>
std::uint32_t end_of(const L& list) {
    if (list.size() >= std::numeric_limits<std::uint32_t>::max()) throw KernelError("a write plan is too large");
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
    edges_.push_back({start, end, false});
    order_.push_back(K::Edge);
    return EdgeRef::planned(n);
}

EdgeRef WritePlan::new_shared_edge(VertexRef start, VertexRef end) {
    const auto n = end_of(edges_);
    edges_.push_back({start, end, true});
    order_.push_back(K::Edge);
    return EdgeRef::planned(n);
}

WireRef WritePlan::wire(std::span<const EdgeUse> uses, bool closed) {
    const auto n = end_of(wire_end_);
    append(uses_, uses);
    wire_end_.push_back(end_of(uses_));
    wire_closed_.push_back(closed ? 1 : 0);
    wire_given_.push_back(kNoGiven);
    order_.push_back(K::Wire);
    return WireRef::planned(n);
}

WireRef WritePlan::wire(std::vector<EdgeHandle> edges, std::vector<bool> orientations, bool closed) {
    const auto n = end_of(wire_end_);
    wire_end_.push_back(end_of(uses_));
    wire_closed_.push_back(closed ? 1 : 0);
    wire_given_.push_back(static_cast<std::uint32_t>(given_wires_.size()));
    given_wires_.push_back({std::move(edges), std::move(orientations)});
    order_.push_back(K::Wire);
    return WireRef::planned(n);
}

FaceRef WritePlan::face(WireRef outer, std::span<const WireRef> inner, Dictionary dictionary) {
    const auto n = end_of(face_end_);
    face_wires_.push_back(outer);
    append(face_wires_, inner);
    face_end_.push_back(end_of(face_wires_));
    if (dictionary.size() > 0 || !face_dictionaries_.empty()) {
        face_dictionaries_.resize(n + 1);
        face_dictionaries_[n].swap(dictionary);
    }
    order_.push_back(K::Face);
    return FaceRef::planned(n);
}

ShellRef WritePlan::shell(std::span<const FaceRef> faces, bool closed) {
    const auto n = end_of(shell_end_);
    append(shell_faces_, faces);
    shell_end_.push_back(end_of(shell_faces_));
    shell_closed_.push_back(closed ? 1 : 0);
    order_.push_back(K::Shell);
    return ShellRef::planned(n);
}

CellRef WritePlan::cell(ShellRef outer, std::span<const ShellRef> inner) {
    const auto n = end_of(cell_end_);
    cell_shells_.push_back(outer);
    append(cell_shells_, inner);
    cell_end_.push_back(end_of(cell_shells_));
    order_.push_back(K::Cell);
    return CellRef::planned(n);
}

CellComplexRef WritePlan::cell_complex(std::span<const CellRef> cells) {
    const auto n = end_of(complex_end_);
    append(complex_cells_, cells);
    complex_end_.push_back(end_of(complex_cells_));
    order_.push_back(K::CellComplex);
    return CellComplexRef::planned(n);
}

PlanRef<K::Cluster> WritePlan::cluster(std::span<const MemberRef> members) {
    const auto n = end_of(cluster_end_);
    append(members_, members);
    cluster_end_.push_back(end_of(members_));
    order_.push_back(K::Cluster);
    return PlanRef<K::Cluster>::planned(n);
}

void WritePlan::reserve(const RecordCounts& more, std::size_t edge_uses) {
    auto room = [](auto& list, std::size_t n) { list.reserve(static_cast<std::uint32_t>(list.size() + n)); };
    room(vertices_, more[0]);
    room(edges_, more[1]);
    room(wire_end_, more[2]);
    room(wire_closed_, more[2]);
    room(uses_, edge_uses);
    room(face_end_, more[3]);
    room(face_wires_, more[3]);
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
    auto code = [](VertexRef v) { return v.made() ? (std::uint64_t{1} << 32 | v.handle.index) : std::uint64_t{v.handle.index}; };
    const std::uint64_t ca = code(a), cb = code(b);
    const Key key{std::min(ca, cb), std::max(ca, cb)};
    if (const Entry* e = index_.find(key)) return {e->edge, e->start == a};
    const EdgeRef e = plan.new_shared_edge(a, b);
    index_.insert_or_assign(key, {e, a});
    return {e, true};
}

}  // namespace vf
