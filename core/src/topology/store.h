// The process-wide store: eight append-only tables, each behind its own
// reader-writer lock, and the edge sharing that lets two requests for an edge
// between the same two vertices get the same edge.
//
// Lock order (whoever holds more than one): clusters, cell complexes, cells,
// shells, faces, wires, edges, vertices. No store operation is called while a
// table lock is held; the locks are not re-entrant.
#pragma once

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <utility>
#include <vector>

#include "utilities/flat_hash.h"
#include "topology/records.h"
#include "utilities/rw_lock.h"
#include "utilities/stable_vector.h"
#include "topology/types.h"

namespace vf {

using ReadGuard = std::shared_lock<RwLock>;
using WriteGuard = std::unique_lock<RwLock>;

// Process-wide identifier counter; starts at 1, never reset.
extern std::atomic<TopologyId> NEXT_ID;

inline TopologyId draw_id() noexcept { return NEXT_ID.fetch_add(1, std::memory_order_relaxed); }

template <class Record, TopologyKind K>
struct Table {
    using HandleType = Handle<K>;
    using RecordType = Record;
    mutable RwLock lock;
    StableVector<Record> records;

    // The caller holds `lock`. Refuses an index outside the table and a handle
    // whose identifier is not the record's (a handle kept across clear_store).
    const Record& at(HandleType h) const {
        if (h.index >= records.size() || records[h.index].id != h.id) throw StaleHandleError(K, h.id, h.index);
        return records[h.index];
    }
    Record& at(HandleType h) {
        if (h.index >= records.size() || records[h.index].id != h.id) throw StaleHandleError(K, h.id, h.index);
        return records[h.index];
    }
    bool holds(HandleType h) const noexcept { return h.index < records.size() && records[h.index].id == h.id; }

    // The caller holds `lock` exclusively; returns the handle the next record gets.
    HandleType next_handle() const;

    // The caller holds `lock` exclusively. Makes room for one more record before a
    // writer links parents, so that the append after the links cannot fail.
    void reserve_one_more() { records.reserve(records.size() + 1); }
};

// Record counts per kind, vertices first (the order of TopologyStore::stats()).
using RecordCounts = std::array<std::size_t, kKindCount>;

struct PairHash {
    std::size_t operator()(std::uint64_t key) const noexcept { return static_cast<std::size_t>(mix_hash(key)); }
};

inline std::uint64_t vertex_pair_key(std::uint32_t a, std::uint32_t b) noexcept {
    return a < b ? (std::uint64_t(a) << 32 | b) : (std::uint64_t(b) << 32 | a);
}

class TopologyStore {
public:
    Table<VertexRecord, TopologyKind::Vertex> vertices;
    Table<EdgeRecord, TopologyKind::Edge> edges;
    Table<WireRecord, TopologyKind::Wire> wires;
    Table<FaceRecord, TopologyKind::Face> faces;
    Table<ShellRecord, TopologyKind::Shell> shells;
    Table<CellRecord, TopologyKind::Cell> cells;
    Table<CellComplexRecord, TopologyKind::CellComplex> cell_complexes;
    Table<ClusterRecord, TopologyKind::Cluster> clusters;

    // Edge sharing. An edge made for sharing carries its vertex pair
    // (EdgeRecord::share_key) and is found again through the edge list of the
    // pair's lower-numbered vertex: the first kShareScan entries of that list
    // are scanned, and an edge registered when the list was already longer is
    // filed here instead, so a vertex with thousands of edges costs one hash
    // lookup rather than a scan. Registrations go under the edges and vertices
    // locks held exclusively, lookups under both held at least shared; the
    // map therefore needs no lock of its own (the edges lock guards it).
    // A global map from pairs would cost a cache miss per edge at scale; the
    // lower vertex's list was just read or written by the caller.
    static constexpr std::uint32_t kShareScan = 8;
    FlatHashMap<std::uint64_t, EdgeHandle, PairHash> crowded_edges;
    // Set once cell complex assembly has rewired an edge; from then on a found
    // edge is used only while it still joins the two vertices.
    std::atomic<bool> edges_rewired{false};
    // Moved on before and after cell complex assembly rewires edges, so that a
    // face geometry copied under another value is read again.
    std::atomic<std::uint64_t> geometry_epoch{0};
    // Moved on by clear(), so that anything copied out of the store before is
    // known to be of an earlier store.
    std::atomic<std::uint64_t> generation{0};

    TopologyStore() = default;
    TopologyStore(const TopologyStore&) = delete;
    TopologyStore& operator=(const TopologyStore&) = delete;

    // Writers.
    VertexHandle add_vertex(double x, double y, double z);
    // One vertex per point, in order, under one hold of the vertices lock.
    std::vector<VertexHandle> add_vertices(const std::vector<Point3>& points);
    EdgeHandle add_edge_no_share(VertexHandle start, VertexHandle end);
    EdgeHandle add_edge(VertexHandle start, VertexHandle end);
    // add_edge for each pair in order (a pair may reuse an edge made earlier
    // in the list), every vertex checked first and the locks taken once. With
    // `forward`, also whether each edge starts at its pair's first vertex (a
    // shared edge keeps the direction it was made with).
    std::vector<EdgeHandle> add_edges(const std::vector<std::pair<VertexHandle, VertexHandle>>& ends,
                                      std::vector<bool>* forward = nullptr);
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
    std::array<std::size_t, kKindCount> stats() const;

    // Refuses a handle of any kind that names no record (takes that table's lock shared).
    void check(AnyHandle h) const;
    template <TopologyKind K>
    void check(Handle<K> h) const { check(AnyHandle(h)); }

    // Links the appended edge record `h` (identifier, start and end set, both
    // ends checked) into its vertices' lists and registers it for sharing:
    // for writers that lay out many records under one hold. The caller holds
    // the edges and vertices locks exclusively.
    void link_edge(EdgeHandle h, bool share);
    // What add_edge gives, for writers that hold the edges and vertices locks
    // exclusively and have checked both vertices.
    EdgeHandle shared_edge(VertexHandle a, VertexHandle b);

private:
    // The caller holds the edges and vertices locks, at least shared, and has
    // checked both vertices: the edge made for sharing between a and b, in
    // either direction, if any.
    std::optional<EdgeHandle> find_shared_edge(VertexHandle a, VertexHandle b) const;
    // The caller holds the edges and vertices locks exclusively and has
    // checked both vertices.
    EdgeHandle append_edge(VertexHandle a, VertexHandle b, bool share);
};

// The table of a kind, for code generic over kinds.
template <TopologyKind K>
auto& table_of(TopologyStore& s) {
    if constexpr (K == TopologyKind::Vertex) return s.vertices;
    else if constexpr (K == TopologyKind::Edge) return s.edges;
    else if constexpr (K == TopologyKind::Wire) return s.wires;
    else if constexpr (K == TopologyKind::Face) return s.faces;
    else if constexpr (K == TopologyKind::Shell) return s.shells;
    else if constexpr (K == TopologyKind::Cell) return s.cells;
    else if constexpr (K == TopologyKind::CellComplex) return s.cell_complexes;
    else return s.clusters;
}
template <TopologyKind K>
const auto& table_of(const TopologyStore& s) {
    return table_of<K>(const_cast<TopologyStore&>(s));
}

// Runs f(record) on a copy-out basis under the record's table lock taken shared.
template <TopologyKind K, class F>
auto read_record(const TopologyStore& s, Handle<K> h, F&& f) {
    const auto& t = table_of<K>(s);
    ReadGuard guard(t.lock);
    return f(t.at(h));
}

// Runs f(record) under the record's table lock taken exclusively.
template <TopologyKind K, class F>
auto write_record(TopologyStore& s, Handle<K> h, F&& f) {
    auto& t = table_of<K>(s);
    WriteGuard guard(t.lock);
    return f(t.at(h));
}

}  // namespace vf
