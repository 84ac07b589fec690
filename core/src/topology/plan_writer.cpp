// The one writer's change (write_plan.h): identifiers drawn in one block in
// plan order, the new records made in the slots reserved for them, and the
// place-holders in existing records replaced. Every new record's slot and
// every entry of its lists are known by then, so the records are made slot by
// slot, those of a large plan on the pool. Nothing here allocates, throws or
// polls: the tables are held from the first record to the last. Also the
// whole write of a lone vertex (write_vertex), which links nothing.
#include "topology/plan_writer.h"

#include <limits>

#include "utilities/parallel.h"

namespace vf {
namespace detail {

using K = TopologyKind;

namespace {

// Records made per piece of work on the pool: some tens of microseconds.
constexpr std::size_t kRecordsPerPiece = 2048;

}  // namespace

void PlanWriter::draw_identifiers() noexcept {
    std::size_t total = 0;
    for (std::size_t n : planned) total += n;
    for (std::uint32_t e = 0; e < planned[1]; ++e) total -= is_found(e) ? 1 : 0;
    const TopologyId id0 = NEXT_ID.fetch_add(total, std::memory_order_relaxed);
    base = {table<K::Vertex>().records.size(),      table<K::Edge>().records.size(),
            table<K::Wire>().records.size(),        table<K::Face>().records.size(),
            table<K::Shell>().records.size(),       table<K::Cell>().records.size(),
            table<K::CellComplex>().records.size(), table<K::Cluster>().records.size()};
    RecordCounts number{};
    TopologyId id = id0;
    for (K kind : p.order_) {
        const unsigned k = static_cast<unsigned>(kind);
        const auto n = static_cast<std::uint32_t>(number[k]++);
        if (kind == K::Edge && is_found(n)) {
            out.edges[n] = found[n];
            continue;
        }
        const auto index = static_cast<std::uint32_t>(base[k] + made[k]++);
        switch (kind) {
            case K::Vertex: out.vertices[n] = {id, index}; break;
            case K::Edge: out.edges[n] = {id, index}; break;
            case K::Wire: out.wires[n] = {id, index}; break;
            case K::Face: out.faces[n] = {id, index}; break;
            case K::Shell: out.shells[n] = {id, index}; break;
            case K::Cell: out.cells[n] = {id, index}; break;
            case K::CellComplex: out.cell_complexes[n] = {id, index}; break;
            case K::Cluster: out.clusters[n] = {id, index}; break;
        }
        ++id;
    }
}

// ---- the new records, by plan number ----

void PlanWriter::make_vertices(std::uint32_t from, std::uint32_t to) noexcept {
    auto& records = table<K::Vertex>().records;
    for (std::uint32_t v = from; v < to; ++v) {
        VertexRecord& r = records.make_at(out.vertices[v].index);
        r.id = out.vertices[v].id;
        r.x = p.vertices_[v].x;
        r.y = p.vertices_[v].y;
        r.z = p.vertices_[v].z;
        fill_parents(r, &VertexRecord::edges, v);
    }
}

void PlanWriter::make_edges(std::uint32_t from, std::uint32_t to) noexcept {
    auto& records = table<K::Edge>().records;
    for (std::uint32_t e = from; e < to; ++e) {
        if (is_found(e)) continue;
        const auto& pe = p.edges_[e];
        EdgeRecord& r = records.make_at(out.edges[e].index);
        r.id = out.edges[e].id;
        r.start = handle<K::Vertex>(pe.start);
        r.end = handle<K::Vertex>(pe.end);
        if (pe.shared) r.share_key = vertex_pair_key(r.start.index, r.end.index);
        fill_parents(r, &EdgeRecord::wires, e);
        fill_parents(r, &EdgeRecord::faces, e);
    }
}

void PlanWriter::make_wires(std::uint32_t from, std::uint32_t to) noexcept {
    auto& records = table<K::Wire>().records;
    for (std::uint32_t w = from; w < to; ++w) {
        WireRecord& r = records.make_at(out.wires[w].index);
        r.id = out.wires[w].id;
        r.closed = p.wire_closed_[w] != 0;
        fill_parents(r, &WireRecord::faces, w);
        if (p.wire_given_[w] != WritePlan::kNoGiven) continue;  // its lists go in last (the links read them)
        const auto [b, end] = wire_range(w);
        for (std::uint32_t u = b; u < end; ++u) {
            const auto& use = p.uses_[u];
            const EdgeRef ref = p.ref<K::Edge>(use.edge);
            const EdgeHandle e = out.handle(ref);
            bool flag = use.forward;
            if (ref.made() && is_found(ref.handle.index)) {
                // The found edge keeps the direction it was made with.
                const VertexHandle planned_start = handle<K::Vertex>(p.edges_[ref.handle.index].start);
                flag = use.forward == (table<K::Edge>().records[e.index].start == planned_start);
            }
            wire_edges[w][u - b] = e;
            wire_flags[w][u - b] = flag;
        }
        r.edges = std::move(wire_edges[w]);
        r.orientations = std::move(wire_flags[w]);
    }
}

void PlanWriter::make_faces(std::uint32_t from, std::uint32_t to) noexcept {
    auto& records = table<K::Face>().records;
    for (std::uint32_t f = from; f < to; ++f) {
        FaceRecord& r = records.make_at(out.faces[f].index);
        r.id = out.faces[f].id;
        const auto [b, end] = face_range(f);
        r.outer_wire = handle<K::Wire>(p.face_wires_[b]);
        for (std::uint32_t i = b + 1; i < end; ++i) face_inner[f][i - b - 1] = handle<K::Wire>(p.face_wires_[i]);
        r.inner_wires = std::move(face_inner[f]);
        if (f < p.face_dictionaries_.size()) r.dictionary.swap(p.face_dictionaries_[f]);
        fill_parents(r, &FaceRecord::shells, f);
        fill_parents(r, &FaceRecord::cells, f);
    }
}

void PlanWriter::make_shells(std::uint32_t from, std::uint32_t to) noexcept {
    auto& records = table<K::Shell>().records;
    for (std::uint32_t sh = from; sh < to; ++sh) {
        ShellRecord& r = records.make_at(out.shells[sh].index);
        r.id = out.shells[sh].id;
        const auto [b, end] = shell_range(sh);
        for (std::uint32_t i = b; i < end; ++i) shell_faces[sh][i - b] = handle<K::Face>(p.shell_faces_[i]);
        r.faces = std::move(shell_faces[sh]);
        r.closed = p.shell_closed_[sh] != 0;
        fill_parents(r, &ShellRecord::cells, sh);
    }
}

void PlanWriter::make_cells(std::uint32_t from, std::uint32_t to) noexcept {
    auto& records = table<K::Cell>().records;
    for (std::uint32_t c = from; c < to; ++c) {
        CellRecord& r = records.make_at(out.cells[c].index);
        r.id = out.cells[c].id;
        const auto [b, end] = cell_range(c);
        r.outer_shell = handle<K::Shell>(p.cell_shells_[b]);
        for (std::uint32_t i = b + 1; i < end; ++i) cell_inner[c][i - b - 1] = handle<K::Shell>(p.cell_shells_[i]);
        r.inner_shells = std::move(cell_inner[c]);
        fill_parents(r, &CellRecord::cell_complexes, c);
    }
}

void PlanWriter::make_complexes(std::uint32_t from, std::uint32_t to) noexcept {
    auto& records = table<K::CellComplex>().records;
    for (std::uint32_t cc = from; cc < to; ++cc) {
        CellComplexRecord& r = records.make_at(out.cell_complexes[cc].index);
        r.id = out.cell_complexes[cc].id;
        const auto [b, end] = complex_range(cc);
        for (std::uint32_t i = b; i < end; ++i) complex_cells[cc][i - b] = handle<K::Cell>(p.complex_cells_[i]);
        r.cells = std::move(complex_cells[cc]);
    }
}

void PlanWriter::make_clusters(std::uint32_t from, std::uint32_t to) noexcept {
    auto& records = table<K::Cluster>().records;
    for (std::uint32_t cl = from; cl < to; ++cl) {
        ClusterRecord& r = records.make_at(out.clusters[cl].index);
        r.id = out.clusters[cl].id;
        const auto [b, end] = cluster_range(cl);
        for (std::uint32_t i = b; i < end; ++i) {
            const MemberRef& m = p.members_[i];
            cluster_members[cl][i - b] =
                m.made() ? with_typed(m.handle,
                                      [&](auto h) -> AnyHandle {
                                          return out.handle(PlanRef<decltype(h)::kind>::planned(h.index));
                                      })
                         : m.handle;
        }
        r.members = std::move(cluster_members[cl]);
    }
}

void PlanWriter::make_records() noexcept {
    // The new records of every kind as one range, vertices first, cut in
    // pieces: the records of different slots have nothing to share.
    using Maker = void (PlanWriter::*)(std::uint32_t, std::uint32_t) noexcept;
    static constexpr Maker makers[kKindCount] = {
        &PlanWriter::make_vertices, &PlanWriter::make_edges, &PlanWriter::make_wires,     &PlanWriter::make_faces,
        &PlanWriter::make_shells,   &PlanWriter::make_cells, &PlanWriter::make_complexes, &PlanWriter::make_clusters};
    std::array<std::size_t, kKindCount + 1> at{};
    for (unsigned k = 0; k < kKindCount; ++k) at[k + 1] = at[k] + planned[k];
    parallel::for_each_piece_unstoppable(at[kKindCount], kRecordsPerPiece, [&](std::size_t from, std::size_t to) {
        for (unsigned k = 0; k < kKindCount; ++k) {
            const std::size_t lo = std::max(from, at[k]), hi = std::min(to, at[k + 1]);
            if (lo < hi) (this->*makers[k])(static_cast<std::uint32_t>(lo - at[k]), static_cast<std::uint32_t>(hi - at[k]));
        }
    });
    auto extend = [&](auto& table, K kind) {
        const unsigned k = static_cast<unsigned>(kind);
        if (made[k] > 0) table.records.extend_to(base[k] + made[k]);
    };
    extend(table<K::Vertex>(), K::Vertex);
    extend(table<K::Edge>(), K::Edge);
    extend(table<K::Wire>(), K::Wire);
    extend(table<K::Face>(), K::Face);
    extend(table<K::Shell>(), K::Shell);
    extend(table<K::Cell>(), K::Cell);
    extend(table<K::CellComplex>(), K::CellComplex);
    extend(table<K::Cluster>(), K::Cluster);
}

// ---- the existing records ----

// The place-holders are each extended list's last entries.
void PlanWriter::replace_placeholders() noexcept {
    for_each_link(
        [&](auto child, auto list, std::uint32_t, bool) {
            if (child.made()) return;
            auto& entries = table<decltype(child.handle)::kind>().records[child.handle.index].*list;
            using H = std::remove_cvref_t<decltype(entries[0])>;
            for (std::uint32_t i = entries.size(); i-- > 0 && entries[i].id == 0;)
                entries[i] = out.handle(PlanRef<H::kind>::planned(entries[i].index));
        },
        true);
}

// New shared edges that go to the crowded map.
void PlanWriter::file_crowded() noexcept {
    if (crowded_count == 0) return;
    auto& map = Tables::crowded_edges(s);
    for (std::uint32_t e = 0; e < planned[1]; ++e)
        if (!is_found(e) && crowded[e]) {
            const EdgeRecord& r = table<K::Edge>().records[out.edges[e].index];
            map.insert_or_assign(r.share_key, out.edges[e]);
        }
}

void PlanWriter::take_given_lists() noexcept {
    for (std::uint32_t w = 0; w < planned[2]; ++w) {
        if (p.wire_given_[w] == WritePlan::kNoGiven) continue;
        WireRecord& r = table<K::Wire>().records[out.wires[w].index];
        auto& given = p.given_wires_[p.wire_given_[w]];
        r.edges = std::move(given.edges);
        r.orientations = std::move(given.orientations);
    }
}

Written PlanWriter::run(PlanEdits* edits) {
    check_plan();
    choose_tables();
    if (edits) {
        exclusive |= edits->tables();
        shared &= static_cast<KindSet>(~exclusive);
    }
    prepare_lists();
    for (;;) {
        make_all_room();
        TableLocks locks(s, exclusive, shared);
        if (!all_have_room()) continue;  // another writer took the room meanwhile
        if (touches_existing) {
            check_existing();
            find_existing_edges();
            try {
                reserve_existing_lists();
                if (edits) edits->make_room();
            } catch (...) {
                undo_placeholders();
                throw;
            }
        } else {
            reserve_crowded();
            if (edits) edits->make_room();
        }
        draw_identifiers();
        make_records();
        if (touches_existing) replace_placeholders();
        if (edits) edits->apply();
        file_crowded();
        take_given_lists();
        return std::move(out);
    }
}

}  // namespace detail

VertexHandle write_vertex(TopologyStore& s, const Point3& point) {
    // A lone vertex links nothing: its room, its identifier and the record,
    // with no plan to read, the cost of one Vertex.ByCoordinates.
    auto& records = detail::Tables::of<TopologyKind::Vertex>(s).records;
    for (;;) {
        records.reserve(records.size() + 1);
        detail::TableLocks locks(s, kKinds<TopologyKind::Vertex>);
        const std::size_t index = records.size();
        if (records.capacity() < index + 1) continue;  // another writer took the room meanwhile
        if (index + 1 >= std::numeric_limits<std::uint32_t>::max()) throw KernelError("Vertex table is full");
        const TopologyId id = NEXT_ID.fetch_add(1, std::memory_order_relaxed);
        VertexRecord& r = records.make_at(index);
        r.id = id;
        r.x = point.x;
        r.y = point.y;
        r.z = point.z;
        records.extend_to(index + 1);
        return {id, static_cast<std::uint32_t>(index)};
    }
}

Written write(TopologyStore& s, WritePlan&& plan, PlanEdits* edits) {
    detail::PlanWriter w(s, plan);
    return w.run(edits);
}

}  // namespace vf
