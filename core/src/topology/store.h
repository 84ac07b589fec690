// The process-wide store's API: eight append-only tables, each behind its own
// reader-writer lock, the store's one-record writers and upkeep, and the edge
// sharing that lets two requests for an edge between the same two vertices
// get the same edge.
//
// The tables are private. Readers take a view (views.h): the table locks of a
// set of kinds, taken once, shared, in the store's order (clusters, cell
// complexes, cells, shells, faces, wires, edges, vertices). Writers go through
// the one writer (direct_write.h, write_plan.h), which takes the locks it
// needs exclusively, in the same order. A thread never takes a table lock of a
// kind above one it holds (checked in debug, test and sanitizer builds), and
// the locks are not re-entrant: no view or writer is started while a view of
// an overlapping or higher kind is held.
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "topology/records.h"
#include "topology/types.h"
#include "utilities/flat_hash.h"
#include "utilities/rw_lock.h"
#include "utilities/stable_vector.h"

namespace vf {

// Process-wide identifier counter; starts at 1, never reset.
extern std::atomic<TopologyId> NEXT_ID;

// A set of kinds, bit k for TopologyKind k.
using KindSet = std::uint8_t;
constexpr KindSet kind_bit(TopologyKind k) noexcept { return static_cast<KindSet>(1u << static_cast<unsigned>(k)); }
template <TopologyKind... Ks>
inline constexpr KindSet kKinds = static_cast<KindSet>((0u | ... | (1u << static_cast<unsigned>(Ks))));
// `top` and every kind below it.
constexpr KindSet kinds_below(TopologyKind top) noexcept {
    return static_cast<KindSet>((2u << static_cast<unsigned>(top)) - 1u);
}
inline constexpr KindSet kAllKinds = 0xff;

// Thrown when a thread would take a table lock of a kind at or above one it
// holds (a deadlock in the making). Checked only where VF_CHECK_LOCK_ORDER is
// defined or NDEBUG is not.
class LockOrderError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};
#if defined(VF_CHECK_LOCK_ORDER) || !defined(NDEBUG)
inline constexpr bool kLockOrderChecked = true;
#else
inline constexpr bool kLockOrderChecked = false;
#endif

template <TopologyKind K>
struct RecordOf;
template <> struct RecordOf<TopologyKind::Vertex> { using type = VertexRecord; };
template <> struct RecordOf<TopologyKind::Edge> { using type = EdgeRecord; };
template <> struct RecordOf<TopologyKind::Wire> { using type = WireRecord; };
template <> struct RecordOf<TopologyKind::Face> { using type = FaceRecord; };
template <> struct RecordOf<TopologyKind::Shell> { using type = ShellRecord; };
template <> struct RecordOf<TopologyKind::Cell> { using type = CellRecord; };
template <> struct RecordOf<TopologyKind::CellComplex> { using type = CellComplexRecord; };
template <> struct RecordOf<TopologyKind::Cluster> { using type = ClusterRecord; };
template <TopologyKind K>
using Record = typename RecordOf<K>::type;

// Record counts per kind, vertices first (the order of TopologyStore::stats()).
using RecordCounts = std::array<std::size_t, kKindCount>;

struct PairHash {
    std::size_t operator()(std::uint64_t key) const noexcept { return static_cast<std::size_t>(mix_hash(key)); }
};

inline std::uint64_t vertex_pair_key(std::uint32_t a, std::uint32_t b) noexcept {
    return a < b ? (std::uint64_t(a) << 32 | b) : (std::uint64_t(b) << 32 | a);
}

class TopologyStore;
namespace detail {
struct Tables;  // the store's internals, for topology/ only (store_internal.h)
}

template <KindSet M>
class ViewRef;

// One kind's records: the table lock and the list.
template <TopologyKind K>
struct Table {
    using HandleType = Handle<K>;
    using RecordType = Record<K>;
    mutable RwLock lock;
    StableVector<RecordType> records;

    // The caller holds `lock`. Refuses an index outside the table and a handle
    // whose identifier is not the record's (a handle kept across clear_store).
    const RecordType& at(HandleType h) const {
        if (h.index >= records.size() || records[h.index].id != h.id) throw StaleHandleError(K, h.id, h.index);
        return records[h.index];
    }
    RecordType& at(HandleType h) {
        if (h.index >= records.size() || records[h.index].id != h.id) throw StaleHandleError(K, h.id, h.index);
        return records[h.index];
    }
    bool holds(HandleType h) const noexcept { return h.index < records.size() && records[h.index].id == h.id; }
};

class TopologyStore {
public:
    TopologyStore() noexcept;
    TopologyStore(const TopologyStore&) = delete;
    TopologyStore& operator=(const TopologyStore&) = delete;

    // One-record writers (direct writes) and batches (plans) of the one writer.
    VertexHandle add_vertex(double x, double y, double z);
    // One vertex per point, in order; identifiers in one block.
    std::vector<VertexHandle> add_vertices(const std::vector<Point3>& points);
    EdgeHandle add_edge_no_share(VertexHandle start, VertexHandle end);
    EdgeHandle add_edge(VertexHandle start, VertexHandle end);
    // add_edge for each pair in order (a pair may reuse an edge made earlier
    // in the list), every vertex checked first.
    std::vector<EdgeHandle> add_edges(const std::vector<std::pair<VertexHandle, VertexHandle>>& ends);
    WireHandle add_wire(std::vector<EdgeHandle> edges, std::vector<bool> orientations, bool closed);
    FaceHandle add_face(WireHandle outer, std::vector<WireHandle> inner);
    ShellHandle add_shell(std::vector<FaceHandle> faces, bool closed);
    CellHandle add_cell(ShellHandle outer, std::vector<ShellHandle> inner);
    CellComplexHandle add_cell_complex(std::vector<CellHandle> cells);
    ClusterHandle add_cluster(std::vector<AnyHandle> members);

    // Room for `more` further records of each kind, made before a writer that
    // must not run out of memory half-way makes its first record. When memory
    // runs out, the room that no record uses is given back and std::bad_alloc
    // is thrown. Other writers may take the room meanwhile; it only moves the
    // allocations ahead.
    void reserve(const RecordCounts& more);

    // Removes every record whose identifier is `first` or later, their entries
    // in the parent lists of older records and their edge sharing:
    // `first` is NEXT_ID read when a call began, and a call that failed
    // half-way (memory ran out, or it was interrupted) leaves the store as it
    // found it. With `release_room`, also frees the table room no record uses
    // (slow for large tables: their memory goes back to the system). The
    // caller keeps every other writer out from `first` on (their records
    // would go too). Edits in place (cell complex assembly) are not undone.
    void roll_back(TopologyId first, bool release_room);

    // Empties every table and the crowded-vertex edge map, keeping their room. The
    // caller excludes every other user (the Python layer's outer lock).
    void clear();
    // Record counts, vertices first; one snapshot under all eight locks.
    RecordCounts stats() const;
    // Room each table has for records without allocating, vertices first.
    RecordCounts capacities() const;

    // Refuses a handle of any kind that names no record (takes that table's lock shared).
    void check(AnyHandle h) const;
    template <TopologyKind K>
    void check(Handle<K> h) const { check(AnyHandle(h)); }

    // Runs f(dictionary) on the record's dictionary under its table lock taken
    // exclusively: the one field of an existing record that callers change.
    template <TopologyKind K, class F>
    decltype(auto) edit_dictionary(Handle<K> h, F&& f) {
        lock_tables(kind_bit(K), 0);
        struct Unlock {
            const TopologyStore* s;
            ~Unlock() { s->unlock_tables(kind_bit(K), 0); }
        } unlock{this};
        return f(table<K>().at(h).dictionary);
    }

    // Set once cell complex assembly has rewired an edge; from then on a found
    // shared edge is used only while it still joins the two vertices.
    std::atomic<bool> edges_rewired{false};
    // Moved on before and after cell complex assembly rewires edges, so that a
    // face geometry copied under another value is read again.
    std::atomic<std::uint64_t> geometry_epoch{0};
    // Moved on by clear(), so that anything copied out of the store before is
    // known to be of an earlier store.
    std::atomic<std::uint64_t> generation{0};

    // Edge sharing. An edge made for sharing carries its vertex pair
    // (EdgeRecord::share_key) and is found again through the edge list of the
    // pair's lower-numbered vertex: the first kShareScan entries of that list
    // are scanned, and an edge registered when the list was already longer is
    // filed in a map instead, so a vertex with thousands of edges costs one
    // hash lookup rather than a scan. Registrations go under the edges and
    // vertices locks held exclusively, lookups under both held at least
    // shared; the map therefore needs no lock of its own.
    static constexpr std::uint32_t kShareScan = 8;

private:
    friend struct detail::Tables;
    template <KindSet M>
    friend class ViewRef;

    // Takes (releases) the locks of the kinds in `exclusive` exclusively and
    // those in `shared` shared, in the store's order (the sets are disjoint).
    // Inline, so that the sets of a one-record writer are constants.
    void lock_tables(KindSet exclusive, KindSet shared) const {
        unsigned all = exclusive | shared;
        if constexpr (kLockOrderChecked)
            if (all != 0) enter_held(static_cast<KindSet>(all));
        while (all != 0) {  // higher kinds first
            const unsigned k = 31 - static_cast<unsigned>(std::countl_zero(all));
            if (exclusive & (1u << k)) locks_[k]->lock();
            else locks_[k]->lock_shared();
            all &= ~(1u << k);
        }
    }
    void unlock_tables(KindSet exclusive, KindSet shared) const noexcept {
        const unsigned all = exclusive | shared;
        for (unsigned left = all; left != 0; left &= left - 1) {
            const unsigned k = static_cast<unsigned>(std::countr_zero(left));
            if (exclusive & (1u << k)) locks_[k]->unlock();
            else locks_[k]->unlock_shared();
        }
        if constexpr (kLockOrderChecked)
            if (all != 0) leave_held(static_cast<KindSet>(all));
    }
    // The lock order check: the kinds this thread holds (LockOrderError).
    static void enter_held(KindSet kinds);
    static void leave_held(KindSet kinds) noexcept;

    template <TopologyKind K>
    const Table<K>& table() const noexcept {
        if constexpr (K == TopologyKind::Vertex) return vertices_;
        else if constexpr (K == TopologyKind::Edge) return edges_;
        else if constexpr (K == TopologyKind::Wire) return wires_;
        else if constexpr (K == TopologyKind::Face) return faces_;
        else if constexpr (K == TopologyKind::Shell) return shells_;
        else if constexpr (K == TopologyKind::Cell) return cells_;
        else if constexpr (K == TopologyKind::CellComplex) return cell_complexes_;
        else return clusters_;
    }
    template <TopologyKind K>
    Table<K>& table() noexcept {
        return const_cast<Table<K>&>(static_cast<const TopologyStore*>(this)->table<K>());
    }

    Table<TopologyKind::Vertex> vertices_;
    Table<TopologyKind::Edge> edges_;
    Table<TopologyKind::Wire> wires_;
    Table<TopologyKind::Face> faces_;
    Table<TopologyKind::Shell> shells_;
    Table<TopologyKind::Cell> cells_;
    Table<TopologyKind::CellComplex> cell_complexes_;
    Table<TopologyKind::Cluster> clusters_;
    FlatHashMap<std::uint64_t, EdgeHandle, PairHash> crowded_edges_;  // guarded by the edges lock
    // The tables' locks by kind, for the lock takers that name kinds by set.
    std::array<RwLock*, kKindCount> locks_;
};

}  // namespace vf
