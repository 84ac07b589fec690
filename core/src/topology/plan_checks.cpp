// The plan writer's refusals and links into existing records: plan numbers
// with no record (before the locks); stale existing handles, shared edges
// that exist already, the entries in the existing records' parent lists and
// room in the crowded-edge map (under the locks, before the records are
// made; the entries are taken out again when one of them throws).
#include <algorithm>

#include "topology/plan_writer.h"
#include "utilities/interrupt.h"

namespace vf::detail {

using K = TopologyKind;

// ---- before the locks ----

void PlanWriter::check_plan() const {
    const WritePlan& p = plan_.p;
    const RecordCounts& planned = plan_.planned;
    auto within = [&](WritePlan::Code c, std::size_t count) {
        if (!(c & WritePlan::kExisting) && c >= count) throw KernelError("a write plan names a record it does not make");
    };
    for (const auto& e : p.edges_) within(e.start, planned[0]), within(e.end, planned[0]);
    for (const auto& u : p.uses_) within(u.edge, planned[1]);
    for (WritePlan::Code w : p.face_wires_) within(w, planned[2]);
    for (WritePlan::Code f : p.shell_faces_) within(f, planned[3]);
    for (WritePlan::Code sh : p.cell_shells_) within(sh, planned[4]);
    for (WritePlan::Code c : p.complex_cells_) within(c, planned[5]);
    for (const MemberRef& m : p.members_)
        if (m.made() && m.handle.index >= planned[static_cast<unsigned>(m.handle.kind)])
            throw KernelError("a write plan names a record it does not make");
}

// ---- under the locks, before any change ----

void PlanWriter::check_existing() const {
    const WritePlan& p = plan_.p;
    // A stop is still free here: nothing is changed yet.
    auto check = [&](const auto& handles) {
        for (std::size_t i = 0; i < handles.size(); ++i) {
            interrupt::poll_every(i);
            Tables::of<std::remove_cvref_t<decltype(handles[i])>::kind>(plan_.s).at(handles[i]);
        }
    };
    check(p.existing_vertices_);
    check(p.existing_edges_);
    check(p.existing_wires_);
    check(p.existing_faces_);
    check(p.existing_shells_);
    check(p.existing_cells_);
    for (std::size_t i = 0; i < p.members_.size(); ++i) {
        interrupt::poll_every(i);
        const MemberRef& m = p.members_[i];
        if (!m.made()) with_typed(m.handle, [&](auto h) { Tables::of<decltype(h)::kind>(plan_.s).at(h); });
    }
}

SmallVector<EdgeHandle, 1> PlanWriter::find_existing_edges() const {
    const WritePlan& p = plan_.p;
    SmallVector<EdgeHandle, 1> found;
    found.resize(static_cast<std::uint32_t>(plan_.planned[1]));
    for (std::uint32_t e = 0; e < plan_.planned[1]; ++e) {
        interrupt::poll_every(e);
        const auto& pe = p.edges_[e];
        if (!pe.shared || !(pe.start & WritePlan::kExisting) || !(pe.end & WritePlan::kExisting)) continue;
        if (const std::optional<EdgeHandle> h =
                find_shared_edge(plan_.s, p.ref<K::Vertex>(pe.start).handle, p.ref<K::Vertex>(pe.end).handle))
            found[e] = *h;
    }
    return found;
}

void PlanWriter::link_into_existing(Prepared& prepared) {
    std::size_t links = 0;
    plan_.for_each_link(
        [&](auto child, auto list, std::uint32_t n) {
            constexpr unsigned L = decltype(list)::value;
            interrupt::poll_every(links++);  // what is linked so far is taken out again
            if (child.made()) return;
            auto& entries = Tables::of<decltype(child)::kind>(plan_.s).records[child.handle.index].*list_member<L>();
            const std::size_t listed = entries.size();
            const auto h = prepared.out.handle(PlanRef<kParentLists[L].parent>::planned(n));
            bool added = true;
            // The record's links are made one after another: its entry, if
            // any, is the list's latest.
            if constexpr (kParentLists[L].once) added = entries.push_back_unless_last(h);
            else entries.push_back(h);
            if constexpr (L == kVertexEdges)
                if (added && plan_.decides_crowding(n, child)) prepared.crowded[n] = files_crowded(listed);
        },
        true);
}

void PlanWriter::reserve_crowded(const Prepared& prepared) {
    std::size_t crowded = 0;
    for (std::uint32_t e = 0; e < plan_.planned[1]; ++e) crowded += !plan_.is_found(e) && prepared.crowded[e];
    auto& map = Tables::crowded_edges(plan_.s);
    if (crowded > 0) map.reserve(map.size() + crowded);
}

void PlanWriter::unlink_from_existing(TopologyId first) noexcept {
    plan_.for_each_link(
        [&](auto child, auto list, std::uint32_t) {
            if (child.made()) return;
            auto& r = Tables::of<decltype(child)::kind>(plan_.s).records;
            if (child.handle.index >= r.size()) return;
            (r[child.handle.index].*list_member<decltype(list)::value>()).erase_if([first](const auto& h) {
                return h.id >= first;
            });
        },
        true);
}

}  // namespace vf::detail
