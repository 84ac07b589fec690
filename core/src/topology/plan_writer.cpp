// The plan writer's change: identifiers drawn in one block in plan order and
// the new records made in the slots reserved for them. Every new record's
// slot and every entry of its lists are known by then, so the records are
// made slot by slot, those of a large plan on the pool. Nothing here
// allocates or throws: the tables are held from the first record to the
// last. A write that only makes records may stop between blocks of them:
// they are still past each table's end, where no reader looks, so the
// blocks made are destroyed again, the entries in existing records' lists
// taken out and the identifiers given back. A write with edits of existing
// records runs to its end. Also the order of the steps (run), and write(),
// which hands a small plan to a direct write instead.
#include "topology/plan_writer.h"

#include <atomic>
#include <limits>
#include <new>

#include "topology/direct_write.h"
#include "utilities/interrupt.h"
#include "utilities/late_release.h"
#include "utilities/parallel.h"

namespace vf {
namespace detail {

using K = TopologyKind;

namespace {

// Records made per block of work: some tens of microseconds. A stoppable
// change polls between blocks.
constexpr std::size_t kRecordsPerPiece = 2048;

// Plans of fewer records are written directly (direct_write.h): the plan
// writer's steps cost more than they save below some hundreds of records.
constexpr std::size_t kDirectBelow = 256;

// The tables a plan's records change, and those of its clusters' existing
// members, which are only read.
KindSet changed_by(const RecordCounts& planned) noexcept {
    KindSet made = 0;
    for (unsigned k = 0; k < kKindCount; ++k)
        if (planned[k] > 0) made = static_cast<KindSet>(made | kind_bit(static_cast<TopologyKind>(k)));
    return tables_changed(made);
}

}  // namespace

PlanWriter::PlanWriter(TopologyStore& s, WritePlan& plan, PlanEdits* edits)
    : plan_(s, plan),
      edits_(edits),
      touches_existing_(plan_.names_existing()),
      exclusive_(static_cast<KindSet>(changed_by(plan_.planned) | (edits ? edits->tables() : 0))),
      shared_(static_cast<KindSet>(plan_.member_kinds() & ~exclusive_)) {}

TopologyId PlanWriter::draw_identifiers(Written& out) noexcept {
    const TopologyId id0 = NEXT_ID.fetch_add(plan_.records_made(), std::memory_order_relaxed);
    TopologyStore& s = plan_.s;
    const RecordCounts base = {Tables::of<K::Vertex>(s).records.size(),      Tables::of<K::Edge>(s).records.size(),
                               Tables::of<K::Wire>(s).records.size(),        Tables::of<K::Face>(s).records.size(),
                               Tables::of<K::Shell>(s).records.size(),       Tables::of<K::Cell>(s).records.size(),
                               Tables::of<K::CellComplex>(s).records.size(), Tables::of<K::Cluster>(s).records.size()};
    RecordCounts number{}, made{};
    TopologyId id = id0;
    for (K kind : plan_.p.order_) {
        const unsigned k = static_cast<unsigned>(kind);
        const auto n = static_cast<std::uint32_t>(number[k]++);
        if (kind == K::Edge && plan_.is_found(n)) {
            out.edges[n] = plan_.found[n];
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
    return id0;
}

// ---- the new records, by plan number ----

void PlanWriter::make_vertices(Prepared& prepared, std::uint32_t from, std::uint32_t to) noexcept {
    const Written& out = prepared.out;
    auto& records = Tables::of<K::Vertex>(plan_.s).records;
    for (std::uint32_t v = from; v < to; ++v) {
        VertexRecord& r = records.make_at(out.vertices[v].index);
        r.id = out.vertices[v].id;
        const Point3& q = plan_.p.vertices_[v];
        r.x = q.x;
        r.y = q.y;
        r.z = q.z;
        fill_parents<kVertexEdges>(prepared, r, v);
    }
}

void PlanWriter::make_edges(Prepared& prepared, std::uint32_t from, std::uint32_t to) noexcept {
    const Written& out = prepared.out;
    auto& records = Tables::of<K::Edge>(plan_.s).records;
    for (std::uint32_t e = from; e < to; ++e) {
        if (plan_.is_found(e)) continue;
        const auto& pe = plan_.p.edges_[e];
        EdgeRecord& r = records.make_at(out.edges[e].index);
        r.id = out.edges[e].id;
        r.start = handle<K::Vertex>(out, pe.start);
        r.end = handle<K::Vertex>(out, pe.end);
        if (pe.shared) r.share_key = vertex_pair_key(r.start.index, r.end.index);
        fill_parents<kEdgeWires>(prepared, r, e);
        fill_parents<kEdgeFaces>(prepared, r, e);
    }
}

void PlanWriter::make_wires(Prepared& prepared, std::uint32_t from, std::uint32_t to) noexcept {
    const Written& out = prepared.out;
    const WritePlan& p = plan_.p;
    auto& records = Tables::of<K::Wire>(plan_.s).records;
    const auto& edges = Tables::of<K::Edge>(plan_.s).records;
    for (std::uint32_t w = from; w < to; ++w) {
        WireRecord& r = records.make_at(out.wires[w].index);
        r.id = out.wires[w].id;
        r.closed = p.wire_closed_[w] != 0;
        fill_parents<kWireFaces>(prepared, r, w);
        const auto [b, end] = plan_.wire_range(w);
        std::vector<EdgeHandle>& wire_edges = prepared.wire_edges[w];
        std::vector<bool>& wire_flags = prepared.wire_flags[w];
        for (std::uint32_t u = b; u < end; ++u) {
            const auto& use = p.uses_[u];
            const EdgeRef ref = p.ref<K::Edge>(use.edge);
            const EdgeHandle e = out.handle(ref);
            bool flag = use.forward;
            if (ref.made() && plan_.is_found(ref.handle.index)) {
                // The found edge keeps the direction it was made with.
                const VertexHandle planned_start = handle<K::Vertex>(out, p.edges_[ref.handle.index].start);
                flag = use.forward == (edges[e.index].start == planned_start);
            }
            wire_edges[u - b] = e;
            wire_flags[u - b] = flag;
        }
        r.edges = std::move(wire_edges);
        r.orientations = std::move(wire_flags);
    }
}

void PlanWriter::make_faces(Prepared& prepared, std::uint32_t from, std::uint32_t to) noexcept {
    const Written& out = prepared.out;
    WritePlan& p = plan_.p;
    auto& records = Tables::of<K::Face>(plan_.s).records;
    for (std::uint32_t f = from; f < to; ++f) {
        FaceRecord& r = records.make_at(out.faces[f].index);
        r.id = out.faces[f].id;
        const auto [b, end] = plan_.face_range(f);
        r.outer_wire = handle<K::Wire>(out, p.face_wires_[b]);
        std::vector<WireHandle>& inner = prepared.face_inner[f];
        for (std::uint32_t i = b + 1; i < end; ++i) inner[i - b - 1] = handle<K::Wire>(out, p.face_wires_[i]);
        r.inner_wires = std::move(inner);
        if (f < p.face_dictionaries_.size()) r.dictionary.swap(p.face_dictionaries_[f]);
        fill_parents<kFaceShells>(prepared, r, f);
        fill_parents<kFaceCells>(prepared, r, f);
    }
}

void PlanWriter::make_shells(Prepared& prepared, std::uint32_t from, std::uint32_t to) noexcept {
    const Written& out = prepared.out;
    auto& records = Tables::of<K::Shell>(plan_.s).records;
    for (std::uint32_t sh = from; sh < to; ++sh) {
        ShellRecord& r = records.make_at(out.shells[sh].index);
        r.id = out.shells[sh].id;
        const auto [b, end] = plan_.shell_range(sh);
        std::vector<FaceHandle>& faces = prepared.shell_faces[sh];
        for (std::uint32_t i = b; i < end; ++i) faces[i - b] = handle<K::Face>(out, plan_.p.shell_faces_[i]);
        r.faces = std::move(faces);
        r.closed = plan_.p.shell_closed_[sh] != 0;
        fill_parents<kShellCells>(prepared, r, sh);
    }
}

void PlanWriter::make_cells(Prepared& prepared, std::uint32_t from, std::uint32_t to) noexcept {
    const Written& out = prepared.out;
    auto& records = Tables::of<K::Cell>(plan_.s).records;
    for (std::uint32_t c = from; c < to; ++c) {
        CellRecord& r = records.make_at(out.cells[c].index);
        r.id = out.cells[c].id;
        const auto [b, end] = plan_.cell_range(c);
        r.outer_shell = handle<K::Shell>(out, plan_.p.cell_shells_[b]);
        std::vector<ShellHandle>& inner = prepared.cell_inner[c];
        for (std::uint32_t i = b + 1; i < end; ++i) inner[i - b - 1] = handle<K::Shell>(out, plan_.p.cell_shells_[i]);
        r.inner_shells = std::move(inner);
        fill_parents<kCellComplexes>(prepared, r, c);
    }
}

void PlanWriter::make_complexes(Prepared& prepared, std::uint32_t from, std::uint32_t to) noexcept {
    const Written& out = prepared.out;
    auto& records = Tables::of<K::CellComplex>(plan_.s).records;
    for (std::uint32_t cc = from; cc < to; ++cc) {
        CellComplexRecord& r = records.make_at(out.cell_complexes[cc].index);
        r.id = out.cell_complexes[cc].id;
        const auto [b, end] = plan_.complex_range(cc);
        std::vector<CellHandle>& cells = prepared.complex_cells[cc];
        for (std::uint32_t i = b; i < end; ++i) cells[i - b] = handle<K::Cell>(out, plan_.p.complex_cells_[i]);
        r.cells = std::move(cells);
    }
}

void PlanWriter::make_clusters(Prepared& prepared, std::uint32_t from, std::uint32_t to) noexcept {
    const Written& out = prepared.out;
    auto& records = Tables::of<K::Cluster>(plan_.s).records;
    for (std::uint32_t cl = from; cl < to; ++cl) {
        ClusterRecord& r = records.make_at(out.clusters[cl].index);
        r.id = out.clusters[cl].id;
        const auto [b, end] = plan_.cluster_range(cl);
        std::vector<AnyHandle>& members = prepared.cluster_members[cl];
        for (std::uint32_t i = b; i < end; ++i) {
            const MemberRef& m = plan_.p.members_[i];
            members[i - b] = m.made() ? with_typed(m.handle,
                                                   [&](auto h) -> AnyHandle {
                                                       return out.handle(PlanRef<decltype(h)::kind>::planned(h.index));
                                                   })
                                      : m.handle;
        }
        r.members = std::move(members);
    }
}

// Where each kind's records begin in the plan's records taken as one range,
// vertices first.
std::array<std::size_t, kKindCount + 1> PlanWriter::kind_starts() const noexcept {
    std::array<std::size_t, kKindCount + 1> at{};
    for (unsigned k = 0; k < kKindCount; ++k) at[k + 1] = at[k] + plan_.planned[k];
    return at;
}

std::size_t PlanWriter::blocks() const noexcept {
    return (kind_starts()[kKindCount] + kRecordsPerPiece - 1) / kRecordsPerPiece;
}

template <class F>
void PlanWriter::for_each_kind_in(std::size_t from, std::size_t to, F&& f) const noexcept {
    const auto at = kind_starts();
    for (unsigned k = 0; k < kKindCount; ++k) {
        const std::size_t lo = std::max(from, at[k]), hi = std::min(to, at[k + 1]);
        if (lo < hi) f(k, static_cast<std::uint32_t>(lo - at[k]), static_cast<std::uint32_t>(hi - at[k]));
    }
}

bool PlanWriter::make_records(Prepared& prepared, std::span<std::uint8_t> made) noexcept {
    // The new records of every kind as one range, vertices first, cut in
    // blocks: the records of different slots have nothing to share.
    using Maker = void (PlanWriter::*)(Prepared&, std::uint32_t, std::uint32_t) noexcept;
    static constexpr Maker makers[kKindCount] = {
        &PlanWriter::make_vertices, &PlanWriter::make_edges, &PlanWriter::make_wires,     &PlanWriter::make_faces,
        &PlanWriter::make_shells,   &PlanWriter::make_cells, &PlanWriter::make_complexes, &PlanWriter::make_clusters};
    const std::size_t total = kind_starts()[kKindCount];
    auto make = [&](std::size_t from, std::size_t to) {
        for_each_kind_in(from, to, [&](unsigned k, std::uint32_t lo, std::uint32_t hi) {
            (this->*makers[k])(prepared, lo, hi);
        });
    };
    if (made.empty()) {
        parallel::for_each_piece_unstoppable(total, kRecordsPerPiece, make);
    } else {
        // A block begins only while no stop is requested: the calling thread
        // asks as it goes, the pool's threads see one requested.
        std::atomic<bool> stopped{false};
        parallel::for_each_piece_unstoppable(made.size(), 1, [&](std::size_t b0, std::size_t b1) {
            for (std::size_t b = b0; b < b1; ++b) {
                if (stopped.load(std::memory_order_relaxed) || !may_go_on()) {
                    stopped.store(true, std::memory_order_relaxed);
                    return;
                }
                make(b * kRecordsPerPiece, std::min(total, (b + 1) * kRecordsPerPiece));
                made[b] = 1;
            }
        });
        if (stopped.load(std::memory_order_relaxed)) {
            unmake_records(prepared.out, made);
            return false;
        }
    }
    // Each table takes its new records (planned edges found are not made).
    const RecordCounts& planned = plan_.planned;
    const std::size_t found = plan_.found_count();
    auto extend = [&](auto& table, K kind) {
        const std::size_t n = planned[static_cast<unsigned>(kind)] - (kind == K::Edge ? found : 0);
        if (n > 0) table.records.extend_to(table.records.size() + n);
    };
    TopologyStore& s = plan_.s;
    extend(Tables::of<K::Vertex>(s), K::Vertex);
    extend(Tables::of<K::Edge>(s), K::Edge);
    extend(Tables::of<K::Wire>(s), K::Wire);
    extend(Tables::of<K::Face>(s), K::Face);
    extend(Tables::of<K::Shell>(s), K::Shell);
    extend(Tables::of<K::Cell>(s), K::Cell);
    extend(Tables::of<K::CellComplex>(s), K::CellComplex);
    extend(Tables::of<K::Cluster>(s), K::Cluster);
    return true;
}

bool PlanWriter::may_go_on() noexcept {
    try {
        interrupt::poll();
    } catch (const interrupt::Interrupted&) {
        return false;
    }
    return true;
}

template <TopologyKind Kind>
void PlanWriter::unmake(const Written& out, std::uint32_t from, std::uint32_t to) noexcept {
    auto& records = Tables::of<Kind>(plan_.s).records;
    const auto& handles = out.list<Kind>();
    for (std::uint32_t n = from; n < to; ++n)
        if (Kind != K::Edge || !plan_.is_found(n)) records.unmake_at(handles[n].index);
}

void PlanWriter::unmake_records(const Written& out, std::span<const std::uint8_t> made) noexcept {
    using Unmaker = void (PlanWriter::*)(const Written&, std::uint32_t, std::uint32_t) noexcept;
    static constexpr Unmaker unmakers[kKindCount] = {
        &PlanWriter::unmake<K::Vertex>, &PlanWriter::unmake<K::Edge>,        &PlanWriter::unmake<K::Wire>,
        &PlanWriter::unmake<K::Face>,   &PlanWriter::unmake<K::Shell>,       &PlanWriter::unmake<K::Cell>,
        &PlanWriter::unmake<K::CellComplex>, &PlanWriter::unmake<K::Cluster>};
    const std::size_t total = kind_starts()[kKindCount];
    parallel::for_each_piece_unstoppable(made.size(), 1, [&](std::size_t b0, std::size_t b1) {
        for (std::size_t b = b0; b < b1; ++b)
            if (made[b])
                for_each_kind_in(b * kRecordsPerPiece, std::min(total, (b + 1) * kRecordsPerPiece),
                                 [&](unsigned k, std::uint32_t lo, std::uint32_t hi) {
                                     (this->*unmakers[k])(out, lo, hi);
                                 });
    });
}

// New shared edges that go to the crowded map.
void PlanWriter::file_crowded(const Prepared& prepared) noexcept {
    auto& map = Tables::crowded_edges(plan_.s);
    const auto& edges = Tables::of<K::Edge>(plan_.s).records;
    for (std::uint32_t e = 0; e < plan_.planned[1]; ++e)
        if (!plan_.is_found(e) && prepared.crowded[e]) {
            const EdgeHandle h = prepared.out.edges[e];
            map.insert_or_assign(edges[h.index].share_key, h);
        }
}

Written PlanWriter::run() {
    check_plan();
    // Lists for every new record, hundreds of megabytes for millions: a stop
    // leaves their freeing to the releasing thread.
    ReleasedAfterStop<Prepared> held(prepare());
    Prepared& prepared = *held;
    // Per block of records, whether the change made it: a write without
    // edits may stop between blocks.
    std::vector<std::uint8_t> made(edits_ ? 0 : blocks());
    for (;;) {
        make_room();
        TableLocks locks(plan_.s, exclusive_, shared_);
        if (!has_room()) continue;  // another writer took the room meanwhile
        if (touches_existing_) {
            check_existing();
            plan_.found = find_existing_edges();
        }
        const TopologyId first = draw_identifiers(prepared.out);
        try {
            if (touches_existing_) link_into_existing(prepared);
            reserve_crowded(prepared);
            if (edits_) edits_->make_room();
        } catch (...) {
            if (touches_existing_) unlink_from_existing(first);
            give_back_identifiers(first, first + plan_.records_made());
            throw;
        }
        if (!make_records(prepared, made)) {
            if (touches_existing_) unlink_from_existing(first);
            give_back_identifiers(first, first + plan_.records_made());
            throw interrupt::Interrupted();
        }
        if (edits_) edits_->apply();
        file_crowded(prepared);
        return std::move(prepared.out);
    }
}

}  // namespace detail

Written write(TopologyStore& s, WritePlan&& plan, PlanEdits* edits) {
    if (plan.records() < detail::kDirectBelow) return detail::write_directly(s, plan, edits);
    try {
        detail::PlanWriter w(s, plan, edits);
        return w.run();
    } catch (const interrupt::Interrupted&) {
        // The plan's lists are as large as the write: freeing them would
        // delay the stop, so they go to the releasing thread (with no room
        // for the move, the caller frees them as before).
        if (auto* stopped = new (std::nothrow) WritePlan(std::move(plan)))
            late_release::hand_over(stopped, [](void* p) { delete static_cast<WritePlan*>(p); });
        throw;
    }
}

}  // namespace vf
