#include "topology/store.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <string>

#include "topology/direct_write.h"
#include "topology/plan_links.h"
#include "topology/store_internal.h"
#include "topology/views.h"
#include "topology/write_plan.h"
#include "utilities/hash.h"
#include "utilities/hash_sort.h"
#include "utilities/interrupt.h"
#include "utilities/parallel.h"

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

// The kinds whose table locks this thread holds (checked builds).
thread_local KindSet t_held VF_FAST_TLS = 0;

}  // namespace

void TopologyStore::enter_held(KindSet kinds) {
    if (t_held != 0) {
        const int highest_new = 7 - std::countl_zero(static_cast<std::uint8_t>(kinds));
        const int lowest_held = std::countr_zero(static_cast<std::uint8_t>(t_held));
        if (highest_new >= lowest_held)
            throw LockOrderError(std::string("table lock of ") + kind_name(static_cast<TopologyKind>(highest_new)) +
                                 " taken while holding " + kind_name(static_cast<TopologyKind>(lowest_held)));
    }
    t_held = static_cast<KindSet>(t_held | kinds);
}

void TopologyStore::leave_held(KindSet kinds) noexcept { t_held = static_cast<KindSet>(t_held & ~kinds); }

TopologyStore::TopologyStore() noexcept
    : locks_{&vertices_.lock, &edges_.lock, &wires_.lock,          &faces_.lock,
             &shells_.lock,   &cells_.lock, &cell_complexes_.lock, &clusters_.lock} {}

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

// ---- one-record writers and small batches ----------------------------------

VertexHandle TopologyStore::add_vertex(double x, double y, double z) {
    detail::DirectWrite w(*this, kKinds<TopologyKind::Vertex>);
    const VertexHandle v = w.vertex({x, y, z});
    w.commit();
    return v;
}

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
    detail::DirectWrite w(*this, kKinds<TopologyKind::Edge>);
    const EdgeHandle e = w.edge(start, end, false);
    w.commit();
    return e;
}

EdgeHandle TopologyStore::add_edge(VertexHandle start, VertexHandle end) {
    // Looked up and made under one exclusive hold, so one pair never gets two
    // edges: a look under a shared hold first would cost a new edge (the
    // common request) a second set of locks and a second lookup. The ends are
    // checked first: a stale handle must never reach another pair's edge.
    detail::DirectWrite w(*this, kKinds<TopologyKind::Edge>);
    const EdgeHandle e = w.shared_edge(start, end);
    w.commit();
    return e;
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
    detail::DirectWrite w(*this, kKinds<TopologyKind::Wire>);
    const WireHandle h = w.wire(std::move(edges), std::move(orientations), closed);
    w.commit();
    return h;
}

FaceHandle TopologyStore::add_face(WireHandle outer, std::vector<WireHandle> inner) {
    detail::DirectWrite w(*this, kKinds<TopologyKind::Face>);
    const FaceHandle h = w.face(outer, std::move(inner));
    w.commit();
    return h;
}

ShellHandle TopologyStore::add_shell(std::vector<FaceHandle> faces, bool closed) {
    detail::DirectWrite w(*this, kKinds<TopologyKind::Shell>);
    const ShellHandle h = w.shell(std::move(faces), closed);
    w.commit();
    return h;
}

CellHandle TopologyStore::add_cell(ShellHandle outer, std::vector<ShellHandle> inner) {
    detail::DirectWrite w(*this, kKinds<TopologyKind::Cell>);
    const CellHandle h = w.cell(outer, std::move(inner));
    w.commit();
    return h;
}

CellComplexHandle TopologyStore::add_cell_complex(std::vector<CellHandle> cells) {
    detail::DirectWrite w(*this, kKinds<TopologyKind::CellComplex>);
    const CellComplexHandle h = w.cell_complex(std::move(cells));
    w.commit();
    return h;
}

ClusterHandle TopologyStore::add_cluster(std::vector<AnyHandle> members) {
    KindSet read = 0;
    for (const AnyHandle& m : members) read |= kind_bit(m.kind);
    detail::DirectWrite w(*this, kKinds<TopologyKind::Cluster>, read);
    const ClusterHandle h = w.cluster(std::move(members));
    w.commit();
    return h;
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

// Roll back of a long call takes millions of records out at once: the
// records are looked at and destroyed on the pool, in ranges of this many.
constexpr std::size_t kRemovedPerPiece = 4096;
constexpr std::size_t kRemovalRanges = 64;

// Whether record r has an entry in an older record's parent list, or (an
// edge) a place in the crowded-edge map.
template <TopologyKind K>
bool linked_into_older(const TopologyStore& s, const Record<K>& r, TopologyId first) noexcept {
    bool linked = false;
    detail::for_each_link_of<K>(s, r, [&](auto child, auto) {
        linked = linked || (child.id < first && detail::Tables::of<decltype(child)::kind>(s).holds(child));
    });
    if constexpr (K == TopologyKind::Edge) {
        const auto& crowded = detail::Tables::crowded_edges(s);
        const EdgeHandle* filed = crowded.size() == 0 ? nullptr : crowded.find(r.share_key);
        linked = linked || (filed && filed->id == r.id);
    }
    return linked;
}

// Takes record r's entries out of older records' parent lists (the linking
// rule, undone) and, for an edge, its place in the crowded-edge map.
template <TopologyKind K>
void unlink_from_older(TopologyStore& s, const Record<K>& r, TopologyId first) noexcept {
    detail::for_each_link_of<K>(s, r, [&](auto child, auto list) {
        auto& children = detail::Tables::of<decltype(child)::kind>(s);
        if (child.id < first && children.holds(child))
            (children.records[child.index].*detail::list_member<decltype(list)::value>())
                .erase_if([first](auto h) { return h.id >= first; });
    });
    if constexpr (K == TopologyKind::Edge) {
        auto& crowded = detail::Tables::crowded_edges(s);
        const EdgeHandle* filed = crowded.size() == 0 ? nullptr : crowded.find(r.share_key);
        if (filed && filed->id == r.id) crowded.erase(r.share_key);
    }
}

// Removes the records of kind K made from identifier `first` on, with their
// entries in the parent lists of older records and, for edges, their places
// in the crowded-edge map. The ranges whose records reach no older record
// (all of them, when a copy goes) are found on the pool, reading only; the
// others are unlinked here, one after the other, since two new records may
// share an older child; then the records are destroyed on the pool.
template <TopologyKind K>
void remove_kind_since(TopologyStore& s, TopologyId first) noexcept {
    auto& records = detail::Tables::of<K>(s).records;
    const std::size_t from = first_new(detail::Tables::of<K>(s), first), size = records.size();
    const std::size_t count = size - from;
    if (count == 0) return;
    const std::size_t ranges = std::clamp<std::size_t>(count / kRemovedPerPiece, 1, kRemovalRanges);
    auto range = [&](std::size_t k) { return std::pair{from + k * count / ranges, from + (k + 1) * count / ranges}; };
    std::array<bool, kRemovalRanges> linked{};
    if (ranges == 1) {
        linked[0] = true;
    } else {
        parallel::for_each_piece_unstoppable(ranges, 1, [&](std::size_t k0, std::size_t k1) {
            for (std::size_t k = k0; k < k1; ++k) {
                const auto [b, e] = range(k);
                for (std::size_t i = b; i < e && !linked[k]; ++i) linked[k] = linked_into_older<K>(s, records[i], first);
            }
        });
    }
    for (std::size_t k = 0; k < ranges; ++k) {
        if (!linked[k]) continue;
        const auto [b, e] = range(k);
        for (std::size_t i = b; i < e; ++i) unlink_from_older<K>(s, records[i], first);
    }
    records.retract(from);
    parallel::for_each_piece_unstoppable(count, kRemovedPerPiece, [&](std::size_t b, std::size_t e) {
        for (std::size_t i = b; i < e; ++i) records.unmake_at(from + i);
    });
}

}  // namespace

void detail::remove_made_since(TopologyStore& s, TopologyId first, KindSet kinds) noexcept {
    // Higher kinds first, so that the children a removed record names are still there.
    using K = TopologyKind;
    if (kinds & kind_bit(K::Cluster)) remove_kind_since<K::Cluster>(s, first);
    if (kinds & kind_bit(K::CellComplex)) remove_kind_since<K::CellComplex>(s, first);
    if (kinds & kind_bit(K::Cell)) remove_kind_since<K::Cell>(s, first);
    if (kinds & kind_bit(K::Shell)) remove_kind_since<K::Shell>(s, first);
    if (kinds & kind_bit(K::Face)) remove_kind_since<K::Face>(s, first);
    if (kinds & kind_bit(K::Wire)) remove_kind_since<K::Wire>(s, first);
    if (kinds & kind_bit(K::Edge)) remove_kind_since<K::Edge>(s, first);
    if (kinds & kind_bit(K::Vertex)) remove_kind_since<K::Vertex>(s, first);
}

void TopologyStore::roll_back(TopologyId first, bool release_room) {
    detail::TableLocks locks(*this, kAllKinds);
    detail::remove_made_since(*this, first, kAllKinds);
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
