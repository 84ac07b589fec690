// The writer's refusals and reservations: plan numbers with no record
// (before the locks); stale existing handles, shared edges that exist
// already, place-holders in the existing records' parent lists and room in
// the crowded-edge map (under the locks, before any change, and undone when
// one of them throws).
#include <algorithm>

#include "topology/plan_writer.h"
#include "utilities/interrupt.h"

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
    std::size_t step = 0;
    auto within = [&](WritePlan::Code c, std::size_t count) {
        interrupt::poll_every(step++);
        if (!(c & WritePlan::kExisting) && c >= count) throw KernelError("a write plan names a record it does not make");
    };
    for (const auto& e : p.edges_) within(e.start, planned[0]), within(e.end, planned[0]);
    for (const auto& u : p.uses_) within(u.edge, planned[1]);
    for (WritePlan::Code w : p.face_wires_) within(w, planned[2]);
    for (WritePlan::Code f : p.shell_faces_) within(f, planned[3]);
    for (WritePlan::Code sh : p.cell_shells_) within(sh, planned[4]);
    for (WritePlan::Code c : p.complex_cells_) within(c, planned[5]);
    for (const MemberRef& m : p.members_) {
        interrupt::poll_every(step++);
        if (m.made() && m.handle.index >= planned[static_cast<unsigned>(m.handle.kind)])
            throw KernelError("a write plan names a record it does not make");
        touches_existing = touches_existing || !m.made();
    }
    touches_existing = touches_existing || !p.given_wires_.empty() || !p.existing_vertices_.empty() ||
                       !p.existing_edges_.empty() || !p.existing_wires_.empty() || !p.existing_faces_.empty() ||
                       !p.existing_shells_.empty() || !p.existing_cells_.empty();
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
    for (std::size_t i = 0; i < p.members_.size(); ++i) {
        interrupt::poll_every(i);
        if (!p.members_[i].made()) shared |= kind_bit(p.members_[i].handle.kind);
    }
    shared &= static_cast<KindSet>(~exclusive);
}

// For a plan that names no existing record, the store takes no part in
// crowding: which of its shared edges go to the crowded map.
void PlanWriter::mark_crowded_new() {
    std::fill(linked.begin(), linked.end(), 0u);
    crowded_count = 0;
    for (std::uint32_t e = 0; e < planned[1]; ++e) {
        interrupt::poll_every(e);
        const auto& pe = p.edges_[e];  // plan numbers: every vertex is new
        if (pe.shared) {
            crowded[e] = linked[std::min(pe.start, pe.end)] >= TopologyStore::kShareScan;
            crowded_count += crowded[e];
        }
        ++linked[pe.start];
        if (pe.end != pe.start) ++linked[pe.end];
    }
}

// ---- under the locks, before any change ----

void PlanWriter::check_existing() {
    // A stop is still free here: nothing is changed yet.
    auto check = [&](const auto& handles) {
        for (std::size_t i = 0; i < handles.size(); ++i) {
            interrupt::poll_every(i);
            table<std::remove_cvref_t<decltype(handles[i])>::kind>().at(handles[i]);
        }
    };
    check(p.existing_vertices_);
    check(p.existing_edges_);
    for (const auto& given : p.given_wires_)
        for (std::size_t i = 0; i < given.edges.size(); ++i) {
            interrupt::poll_every(i);
            table<K::Edge>().at(EdgeRef::existing(given.edges[i]).handle);
        }
    check(p.existing_wires_);
    check(p.existing_faces_);
    check(p.existing_shells_);
    check(p.existing_cells_);
    for (std::size_t i = 0; i < p.members_.size(); ++i) {
        interrupt::poll_every(i);
        const MemberRef& m = p.members_[i];
        if (!m.made()) with_typed(m.handle, [&](auto h) { table<decltype(h)::kind>().at(h); });
    }
}

void PlanWriter::find_existing_edges() {
    for (std::uint32_t e = 0; e < planned[1]; ++e) {
        interrupt::poll_every(e);
        const auto& pe = p.edges_[e];
        if (!pe.shared || !(pe.start & WritePlan::kExisting) || !(pe.end & WritePlan::kExisting)) continue;
        if (const std::optional<EdgeHandle> h =
                find_shared_edge(s, p.ref<K::Vertex>(pe.start).handle, p.ref<K::Vertex>(pe.end).handle))
            found[e] = *h;
    }
}

// Place-holders in every existing record's parent list the plan extends,
// and room in the crowded map; may throw, and is then undone.
void PlanWriter::reserve_existing_lists() {
    std::fill(linked.begin(), linked.end(), 0u);  // allocated before the locks
    crowded_count = 0;
    std::size_t step = 0;
    auto reserve = [&](auto child, auto list, std::uint32_t parent, bool unique) {
        interrupt::poll_every(step++);  // the place-holders made so far are undone
        if (child.made()) return;
        auto& entries = table<decltype(child.handle)::kind>().records[child.handle.index].*list;
        using H = std::remove_cvref_t<decltype(entries[0])>;
        if (unique) entries.push_back_unique(placeholder<H>(parent));
        else entries.push_back(placeholder<H>(parent));
    };
    // Edges first, deciding crowding from each lower vertex's list as it
    // stands when the edge is linked (after the edges before it).
    for (std::uint32_t e = 0; e < planned[1]; ++e) {
        interrupt::poll_every(e);  // the place-holders made so far are undone
        if (is_found(e)) continue;
        const auto& pe = p.edges_[e];
        const VertexRef start = p.ref<K::Vertex>(pe.start), end = p.ref<K::Vertex>(pe.end);
        if (pe.shared) {
            const VertexRef lower = lower_of(start, end);
            const std::size_t size =
                lower.made() ? linked[lower.handle.index] : table<K::Vertex>().records[lower.handle.index].edges.size();
            crowded[e] = size >= TopologyStore::kShareScan;
            crowded_count += crowded[e];
        }
        reserve(start, &VertexRecord::edges, e, true);
        reserve(end, &VertexRecord::edges, e, true);
        if (start.made()) ++linked[start.handle.index];
        if (end.made() && !(end == start)) ++linked[end.handle.index];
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
