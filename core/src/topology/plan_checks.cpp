// The writer's refusals and reservations: plan numbers with no record
// (before the locks); stale existing handles, shared edges that exist
// already, place-holders in the existing records' parent lists and room in
// the crowded-edge map (under the locks, before any change, and undone when
// one of them throws).
#include <algorithm>

#include "topology/plan_writer.h"

namespace vf::detail {

using K = TopologyKind;

namespace {

// Place-holder entry for the plan's new record n: identifier 0, which no
// record has, so that equal place-holders are the same new record.
template <class H>
H placeholder(std::uint32_t n) noexcept {
    return H{0, n};
}

// The new-vertex index is above every existing one.
VertexRef lower_of(VertexRef a, VertexRef b) noexcept {
    if (a.made() != b.made()) return a.made() ? b : a;
    return a.handle.index <= b.handle.index ? a : b;
}

}  // namespace

// ---- before the locks ----

void PlanWriter::check_plan() {
    auto within = [&](const auto& r, std::size_t count) {
        if (r.made() && r.handle.index >= count) throw KernelError("a write plan names a record it does not make");
        touches_existing = touches_existing || !r.made();
    };
    for (const auto& e : p.edges_) within(e.start, planned[0]), within(e.end, planned[0]);
    for (const EdgeUse& u : p.uses_) within(u.edge, planned[1]);
    for (const WireRef& w : p.face_wires_) within(w, planned[2]);
    for (const FaceRef& f : p.shell_faces_) within(f, planned[3]);
    for (const ShellRef& sh : p.cell_shells_) within(sh, planned[4]);
    for (const CellRef& c : p.complex_cells_) within(c, planned[5]);
    for (const MemberRef& m : p.members_) {
        if (m.made() && m.handle.index >= planned[static_cast<unsigned>(m.handle.kind)])
            throw KernelError("a write plan names a record it does not make");
        touches_existing = touches_existing || !m.made();
    }
    touches_existing = touches_existing || !p.given_wires_.empty();
}

void PlanWriter::choose_tables() {
    auto needs = [&](K kind, KindSet tables) {
        if (planned[static_cast<unsigned>(kind)] > 0) exclusive |= tables;
    };
    needs(K::Vertex, kKinds<K::Vertex>);
    needs(K::Edge, kKinds<K::Edge, K::Vertex>);
    needs(K::Wire, kKinds<K::Wire, K::Edge>);
    needs(K::Face, kKinds<K::Face, K::Wire, K::Edge>);
    needs(K::Shell, kKinds<K::Shell, K::Face>);
    needs(K::Cell, kKinds<K::Cell, K::Shell, K::Face>);
    needs(K::CellComplex, kKinds<K::CellComplex, K::Cell>);
    needs(K::Cluster, kKinds<K::Cluster>);
    for (const MemberRef& m : p.members_)
        if (!m.made()) shared |= kind_bit(m.handle.kind);
    shared &= static_cast<KindSet>(~exclusive);
}

// For a plan that names no existing record, the store takes no part in
// crowding: which of its shared edges go to the crowded map.
void PlanWriter::mark_crowded_new() {
    std::fill(linked.begin(), linked.end(), 0u);
    crowded_count = 0;
    for (std::uint32_t e = 0; e < planned[1]; ++e) {
        const auto& pe = p.edges_[e];
        if (pe.shared) {
            crowded[e] = linked[lower_of(pe.start, pe.end).handle.index] >= TopologyStore::kShareScan;
            crowded_count += crowded[e];
        }
        ++linked[pe.start.handle.index];
        if (!(pe.end == pe.start)) ++linked[pe.end.handle.index];
    }
}

// ---- under the locks, before any change ----

void PlanWriter::check_existing() {
    auto check = [&](auto r) {
        if (!r.made()) table<decltype(r.handle)::kind>().at(r.handle);
    };
    for (const auto& e : p.edges_) check(e.start), check(e.end);
    for (const EdgeUse& u : p.uses_) check(u.edge);
    for (const auto& given : p.given_wires_)
        for (EdgeHandle e : given.edges) check(EdgeRef::existing(e));
    for (const WireRef& w : p.face_wires_) check(w);
    for (const FaceRef& f : p.shell_faces_) check(f);
    for (const ShellRef& sh : p.cell_shells_) check(sh);
    for (const CellRef& c : p.complex_cells_) check(c);
    for (const MemberRef& m : p.members_)
        if (!m.made()) with_typed(m.handle, [&](auto h) { check(PlanRef<decltype(h)::kind>::existing(h)); });
}

void PlanWriter::find_existing_edges() {
    for (std::uint32_t e = 0; e < planned[1]; ++e) {
        const auto& pe = p.edges_[e];
        if (!pe.shared || pe.start.made() || pe.end.made()) continue;
        if (const std::optional<EdgeHandle> h = find_shared_edge(s, pe.start.handle, pe.end.handle)) found[e] = *h;
    }
}

// Place-holders in every existing record's parent list the plan extends,
// and room in the crowded map; may throw, and is then undone.
void PlanWriter::reserve_existing_lists() {
    std::fill(linked.begin(), linked.end(), 0u);  // allocated before the locks
    crowded_count = 0;
    auto reserve = [&](auto child, auto list, std::uint32_t parent, bool unique) {
        if (child.made()) return;
        auto& entries = table<decltype(child.handle)::kind>().records[child.handle.index].*list;
        using H = std::remove_cvref_t<decltype(entries[0])>;
        if (unique) entries.push_back_unique(placeholder<H>(parent));
        else entries.push_back(placeholder<H>(parent));
    };
    // Edges first, deciding crowding from each lower vertex's list as it
    // stands when the edge is linked (after the edges before it).
    for (std::uint32_t e = 0; e < planned[1]; ++e) {
        if (is_found(e)) continue;
        const auto& pe = p.edges_[e];
        if (pe.shared) {
            const VertexRef lower = lower_of(pe.start, pe.end);
            const std::size_t size =
                lower.made() ? linked[lower.handle.index] : table<K::Vertex>().records[lower.handle.index].edges.size();
            crowded[e] = size >= TopologyStore::kShareScan;
            crowded_count += crowded[e];
        }
        reserve(pe.start, &VertexRecord::edges, e, true);
        reserve(pe.end, &VertexRecord::edges, e, true);
        if (pe.start.made()) ++linked[pe.start.handle.index];
        if (pe.end.made() && !(pe.end == pe.start)) ++linked[pe.end.handle.index];
    }
    reserve_crowded();
    for_each_link_above_edges(reserve, true);
}

void PlanWriter::reserve_crowded() {
    auto& map = Tables::crowded_edges(s);
    if (crowded_count > 0) map.reserve(map.size() + crowded_count);
}

void PlanWriter::undo_placeholders() noexcept {
    auto drop = [&](auto child, auto list, std::uint32_t, bool) {
        if (child.made()) return;
        auto& r = table<decltype(child.handle)::kind>().records;
        if (child.handle.index >= r.size()) return;
        (r[child.handle.index].*list).erase_if([](const auto& h) { return h.id == 0; });
    };
    for_each_link(drop, true);
}

}  // namespace vf::detail
