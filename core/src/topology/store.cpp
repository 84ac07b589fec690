#include "topology/store.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <string>

#include "topology/store_internal.h"
#include "topology/write_plan.h"
#include "utilities/hash.h"
#include "utilities/hash_sort.h"
#include "utilities/parallel.h"
#include "utilities/interrupt.h"

namespace vf {

std::atomic<TopologyId> NEXT_ID{1};

const char* kind_name(TopologyKind kind) noexcept {
    static const char* const names[] = {"Vertex", "Edge", "Wire", "Face", "Shell", "Cell", "CellComplex", "Cluster"};
    auto i = static_cast<unsigned>(kind);
    return i < 8 ? names[i] : "Unknown";
}

static std::string stale_text(TopologyKind kind, TopologyId id, std::uint32_t index) {
    return std::string(kind_name(kind)) + " handle is stale or foreign (index " + std::to_string(index) + ", id " +
           std::to_string(id) + ")";
}

StaleHandleError::StaleHandleError(TopologyKind kind, TopologyId id, std::uint32_t index)
    : KernelError(stale_text(kind, id, index)) {}

// ---- table locks -----------------------------------------------------------

namespace {

#if defined(VF_CHECK_LOCK_ORDER) || !defined(NDEBUG)
// The kinds whose table locks this thread holds.
thread_local KindSet t_held = 0;

void enter(KindSet kinds) {
    if (t_held != 0) {
        const int highest_new = 7 - std::countl_zero(static_cast<std::uint8_t>(kinds));
        const int lowest_held = std::countr_zero(static_cast<std::uint8_t>(t_held));
        if (highest_new >= lowest_held)
            throw LockOrderError(std::string("table lock of ") + kind_name(static_cast<TopologyKind>(highest_new)) +
                                 " taken while holding " + kind_name(static_cast<TopologyKind>(lowest_held)));
    }
    t_held = static_cast<KindSet>(t_held | kinds);
}
void leave(KindSet kinds) noexcept { t_held = static_cast<KindSet>(t_held & ~kinds); }
#else
void enter(KindSet) noexcept {}
void leave(KindSet) noexcept {}
#endif

template <class Store>
RwLock& lock_of(Store& s, unsigned k) noexcept {
    switch (static_cast<TopologyKind>(k)) {
        case TopologyKind::Vertex: return detail::Tables::of<TopologyKind::Vertex>(s).lock;
        case TopologyKind::Edge: return detail::Tables::of<TopologyKind::Edge>(s).lock;
        case TopologyKind::Wire: return detail::Tables::of<TopologyKind::Wire>(s).lock;
        case TopologyKind::Face: return detail::Tables::of<TopologyKind::Face>(s).lock;
        case TopologyKind::Shell: return detail::Tables::of<TopologyKind::Shell>(s).lock;
        case TopologyKind::Cell: return detail::Tables::of<TopologyKind::Cell>(s).lock;
        case TopologyKind::CellComplex: return detail::Tables::of<TopologyKind::CellComplex>(s).lock;
        case TopologyKind::Cluster: break;
    }
    return detail::Tables::of<TopologyKind::Cluster>(s).lock;
}

}  // namespace

void TopologyStore::lock_tables(KindSet exclusive, KindSet shared) const {
    const KindSet all = static_cast<KindSet>(exclusive | shared);
    if (all == 0) return;
    enter(all);
    // Higher kinds first.
    for (unsigned k = kKindCount; k-- > 0;) {
        const KindSet bit = static_cast<KindSet>(1u << k);
        if (exclusive & bit) lock_of(*this, k).lock();
        else if (shared & bit) lock_of(*this, k).lock_shared();
    }
}

void TopologyStore::unlock_tables(KindSet exclusive, KindSet shared) const noexcept {
    const KindSet all = static_cast<KindSet>(exclusive | shared);
    if (all == 0) return;
    for (unsigned k = 0; k < kKindCount; ++k) {
        const KindSet bit = static_cast<KindSet>(1u << k);
        if (exclusive & bit) lock_of(*this, k).unlock();
        else if (shared & bit) lock_of(*this, k).unlock_shared();
    }
    leave(all);
}

// ---- edge sharing ----------------------------------------------------------

std::optional<EdgeHandle> detail::find_shared_edge(const TopologyStore& s, VertexHandle a, VertexHandle b) {
    const auto& vertices = Tables::of<TopologyKind::Vertex>(s).records;
    const auto& edges = Tables::of<TopologyKind::Edge>(s).records;
    const std::uint64_t key = vertex_pair_key(a.index, b.index);
    const auto& list = vertices[std::min(a.index, b.index)].edges;
    // The latest registration for the pair, as a map from pairs would keep
    // it: a filed one is later than every scanned one.
    std::optional<EdgeHandle> found;
    if (list.size() > TopologyStore::kShareScan) {
        if (const EdgeHandle* e = Tables::crowded_edges(s).find(key)) found = *e;
    }
    for (std::uint32_t i = std::min(list.size(), TopologyStore::kShareScan); !found && i-- > 0;)
        if (edges[list[i].index].share_key == key) found = list[i];
    if (found && s.edges_rewired.load(std::memory_order_acquire)) {
        const EdgeRecord& r = edges[found->index];
        if (!((r.start == a && r.end == b) || (r.start == b && r.end == a))) return std::nullopt;
    }
    return found;
}

// ---- one-record writers: plans of one record ----------------------------------

VertexHandle TopologyStore::add_vertex(double x, double y, double z) { return write_vertex(*this, {x, y, z}); }

std::vector<VertexHandle> TopologyStore::add_vertices(const std::vector<Point3>& points) {
    WritePlan p;
    p.reserve({points.size(), 0, 0, 0, 0, 0, 0, 0}, 0);
    for (std::size_t i = 0; i < points.size(); ++i) {
        interrupt::poll_every(i);
        p.vertex(points[i]);
    }
    std::vector<VertexHandle> out;
    out.reserve(points.size());  // before the write: nothing may fail after it
    const Written w = write(*this, std::move(p));
    out.assign(w.vertices.begin(), w.vertices.end());
    return out;
}

EdgeHandle TopologyStore::add_edge_no_share(VertexHandle start, VertexHandle end) {
    WritePlan p;
    p.edge(VertexRef::existing(start), VertexRef::existing(end));
    return write(*this, std::move(p)).edges[0];
}

EdgeHandle TopologyStore::add_edge(VertexHandle start, VertexHandle end) {
    {
        ReadView<TopologyKind::Edge, TopologyKind::Vertex> view(*this);
        // Checked first: a stale handle must never reach another pair's edge.
        view.at(start);
        view.at(end);
        if (const std::optional<EdgeHandle> e = detail::find_shared_edge(*this, start, end)) return *e;
    }
    // The writer looks again under its exclusive hold: another thread may
    // have made the edge in between, and one pair never gets two edges.
    WritePlan p;
    p.new_shared_edge(VertexRef::existing(start), VertexRef::existing(end));
    return write(*this, std::move(p)).edges[0];
}

std::vector<EdgeHandle> TopologyStore::add_edges(const std::vector<std::pair<VertexHandle, VertexHandle>>& ends) {
    const std::size_t n = ends.size();
    if (n >= std::numeric_limits<std::uint32_t>::max()) throw KernelError("Edge table is full");
    // The first request for each unordered pair makes its edge, the later
    // ones use it. Repeats are found by sorting the pairs' keys, whose hash
    // (a bijection) keeps equal keys together: for the long lists of derived
    // graphs that is several times cheaper than a hash map's scattered probes.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed(n);
    parallel::for_each_in_pieces(n, 4096, [&](std::size_t i) {
        keyed[i] = {mix_hash(vertex_pair_key(ends[i].first.index, ends[i].second.index)), static_cast<std::uint32_t>(i)};
    });
    sort_hashed(keyed);
    std::vector<std::uint32_t> first(n);
    for (std::size_t i = 0; i < n;) {
        interrupt::poll_every<6>(i);
        std::size_t run = i + 1;
        while (run < n && keyed[run].first == keyed[i].first) ++run;
        for (std::size_t k = i; k < run; ++k) first[keyed[k].second] = keyed[i].second;  // the run's least index
        i = run;
    }
    WritePlan p;
    p.reserve({0, n, 0, 0, 0, 0, 0, 0}, 0);
    std::vector<EdgeRef> refs(n);
    for (std::size_t i = 0; i < n; ++i) {
        interrupt::poll_every(i);
        const VertexRef a = VertexRef::existing(ends[i].first), b = VertexRef::existing(ends[i].second);
        refs[i] = first[i] == i ? p.new_shared_edge(a, b) : refs[first[i]];
    }
    std::vector<EdgeHandle> out;
    out.reserve(n);  // before the write: nothing may fail after it
    const Written w = write(*this, std::move(p));
    for (const EdgeRef& r : refs) out.push_back(w.handle(r));
    return out;
}

WireHandle TopologyStore::add_wire(std::vector<EdgeHandle> edges, std::vector<bool> orientations, bool closed) {
    WritePlan p;
    p.wire(std::move(edges), std::move(orientations), closed);
    return write(*this, std::move(p)).wires[0];
}

namespace {

template <TopologyKind K>
SmallVector<PlanRef<K>, 4> existing_refs(const std::vector<Handle<K>>& handles) {
    SmallVector<PlanRef<K>, 4> out;
    out.reserve(static_cast<std::uint32_t>(handles.size()));
    for (std::size_t i = 0; i < handles.size(); ++i) {
        interrupt::poll_every(i);
        out.push_back(PlanRef<K>::existing(handles[i]));
    }
    return out;
}

template <class T, std::uint32_t N>
std::span<const T> span_of(const SmallVector<T, N>& v) {
    return {v.begin(), v.end()};
}

}  // namespace

FaceHandle TopologyStore::add_face(WireHandle outer, std::vector<WireHandle> inner) {
    WritePlan p;
    p.face(WireRef::existing(outer), span_of(existing_refs(inner)));
    return write(*this, std::move(p)).faces[0];
}

ShellHandle TopologyStore::add_shell(std::vector<FaceHandle> faces, bool closed) {
    WritePlan p;
    p.shell(span_of(existing_refs(faces)), closed);
    return write(*this, std::move(p)).shells[0];
}

CellHandle TopologyStore::add_cell(ShellHandle outer, std::vector<ShellHandle> inner) {
    WritePlan p;
    p.cell(ShellRef::existing(outer), span_of(existing_refs(inner)));
    return write(*this, std::move(p)).cells[0];
}

CellComplexHandle TopologyStore::add_cell_complex(std::vector<CellHandle> cells) {
    WritePlan p;
    p.cell_complex(span_of(existing_refs(cells)));
    return write(*this, std::move(p)).cell_complexes[0];
}

ClusterHandle TopologyStore::add_cluster(std::vector<AnyHandle> members) {
    WritePlan p;
    SmallVector<MemberRef, 4> refs;
    refs.reserve(static_cast<std::uint32_t>(members.size()));
    for (std::size_t i = 0; i < members.size(); ++i) {
        interrupt::poll_every(i);
        refs.push_back(MemberRef::existing(members[i]));
    }
    p.cluster(span_of(refs));
    return write(*this, std::move(p)).clusters[0];
}

void TopologyStore::check(AnyHandle h) const {
    with_typed(h, [&](auto typed) { read_record(*this, typed, [](const auto&) { return 0; }); });
}

// ---- room, rolling back, clearing ----------------------------------------------

void TopologyStore::reserve(const RecordCounts& more) {
    bool failed = false;
    auto room = [&](auto& table, std::size_t n) {
        if (failed || n == 0) return;
        try {
            table.records.reserve_or_undo(table.records.size() + n);
        } catch (const std::bad_alloc&) {
            failed = true;
        }
    };
    // Largest tables first: a call that cannot have its vertices takes no other room.
    room(vertices_, more[0]);
    room(edges_, more[1]);
    room(wires_, more[2]);
    room(faces_, more[3]);
    room(shells_, more[4]);
    room(cells_, more[5]);
    room(cell_complexes_, more[6]);
    room(clusters_, more[7]);
    if (!failed) return;
    auto release = [](auto& table) { table.records.release_unused(); };
    release(vertices_), release(edges_), release(wires_), release(faces_);
    release(shells_), release(cells_), release(cell_complexes_), release(clusters_);
    throw std::bad_alloc();
}

namespace {

// Visits each handle of a list, or an outer handle and then the inner ones.
template <class List>
auto each_of(const List& list) {
    return [&list](auto&& f) {
        for (auto h : list) f(h);
    };
}
template <class H>
auto outer_then_inner(H outer, const std::vector<H>& inner) {
    return [outer, &inner](auto&& f) {
        f(outer);
        for (H h : inner) f(h);
    };
}

// Where the records of `table` made from identifier `first` on begin: they
// are the table's last ones, since identifiers grow with the index.
template <class T>
std::size_t first_new(const T& table, TopologyId first) {
    std::size_t lo = 0, hi = table.records.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (table.records[mid].id < first) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

// Drops from the `parent_list` of each older record of `children` that `each`
// visits the entries made from identifier `first` on (newer records go whole).
template <class ChildTable, class Each, class ParentList>
void unlink_from(ChildTable& children, Each each, ParentList parent_list, TopologyId first) {
    each([&](auto c) {
        if (c.id < first && children.holds(c))
            (children.records[c.index].*parent_list).erase_if([first](auto h) { return h.id >= first; });
    });
}

// `children` drop a removed record from their `parent_list`, and their
// `grandchild_list` records drop it from theirs (a face from its wires and
// their edges, a cell from its shells and their faces).
template <class ChildTable, class GrandchildTable, class Each, class ParentList, class GrandchildList,
          class GrandparentList>
void unlink_two_levels(ChildTable& children, GrandchildTable& grandchildren, Each each, ParentList parent_list,
                       GrandchildList grandchild_list, GrandparentList grandparent_list, TopologyId first) {
    unlink_from(children, each, parent_list, first);
    each([&](auto c) {
        if (children.holds(c))
            unlink_from(grandchildren, each_of(children.records[c.index].*grandchild_list), grandparent_list, first);
    });
}

// unlink(record) for each record of `table` made from identifier `first` on,
// then those records go.
template <class T, class Unlink>
void drop_new(T& table, TopologyId first, const Unlink& unlink) {
    const std::size_t from = first_new(table, first);
    for (std::size_t i = from; i < table.records.size(); ++i) unlink(table.records[i]);
    table.records.truncate(from);
}

}  // namespace

void TopologyStore::roll_back(TopologyId first, bool release_room) {
    detail::TableLocks locks(*this, kAllKinds);
    // Higher kinds first, so that the children a record names are still there.
    drop_new(clusters_, first, [](const ClusterRecord&) {});
    drop_new(cell_complexes_, first, [&](const CellComplexRecord& r) {
        unlink_from(cells_, each_of(r.cells), &CellRecord::cell_complexes, first);
    });
    drop_new(cells_, first, [&](const CellRecord& r) {
        unlink_two_levels(shells_, faces_, outer_then_inner(r.outer_shell, r.inner_shells), &ShellRecord::cells,
                          &ShellRecord::faces, &FaceRecord::cells, first);
    });
    drop_new(shells_, first, [&](const ShellRecord& r) {
        unlink_from(faces_, each_of(r.faces), &FaceRecord::shells, first);
    });
    drop_new(faces_, first, [&](const FaceRecord& r) {
        unlink_two_levels(wires_, edges_, outer_then_inner(r.outer_wire, r.inner_wires), &WireRecord::faces,
                          &WireRecord::edges, &EdgeRecord::faces, first);
    });
    drop_new(wires_, first, [&](const WireRecord& r) {
        unlink_from(edges_, each_of(r.edges), &EdgeRecord::wires, first);
    });
    drop_new(edges_, first, [&](const EdgeRecord& r) {
        unlink_from(vertices_, [&r](auto&& f) { f(r.start), f(r.end); }, &VertexRecord::edges, first);
        const EdgeHandle* filed = crowded_edges_.size() == 0 ? nullptr : crowded_edges_.find(r.share_key);
        if (filed && filed->id == r.id) crowded_edges_.erase(r.share_key);
    });
    drop_new(vertices_, first, [](const VertexRecord&) {});
    if (!release_room) return;
    clusters_.records.release_unused();
    cell_complexes_.records.release_unused();
    cells_.records.release_unused();
    shells_.records.release_unused();
    faces_.records.release_unused();
    wires_.records.release_unused();
    edges_.records.release_unused();
    vertices_.records.release_unused();
}

void TopologyStore::clear() {
    {
        detail::TableLocks locks(*this, kAllKinds);
        vertices_.records.clear();  // each keeps its room
        edges_.records.clear();
        wires_.records.clear();
        faces_.records.clear();
        shells_.records.clear();
        cells_.records.clear();
        cell_complexes_.records.clear();
        clusters_.records.clear();
        crowded_edges_.clear();
        edges_rewired.store(false, std::memory_order_release);
    }
    generation.fetch_add(1, std::memory_order_acq_rel);
}

RecordCounts TopologyStore::stats() const {
    View<kAllKinds> v(*this);
    return {v.count<TopologyKind::Vertex>(), v.count<TopologyKind::Edge>(),
            v.count<TopologyKind::Wire>(),   v.count<TopologyKind::Face>(),
            v.count<TopologyKind::Shell>(),  v.count<TopologyKind::Cell>(),
            v.count<TopologyKind::CellComplex>(), v.count<TopologyKind::Cluster>()};
}

RecordCounts TopologyStore::capacities() const {
    View<kAllKinds> v(*this);
    return {vertices_.records.capacity(), edges_.records.capacity(),          wires_.records.capacity(),
            faces_.records.capacity(),    shells_.records.capacity(),         cells_.records.capacity(),
            cell_complexes_.records.capacity(), clusters_.records.capacity()};
}

}  // namespace vf
