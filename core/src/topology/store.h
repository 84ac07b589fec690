// The process-wide store: eight append-only tables, each behind its own
// reader-writer lock, and the edge-sharing map behind a lock of its own.
//
// Lock order (whoever holds more than one): clusters, cell complexes, cells,
// shells, faces, wires, edges, vertices. The edge-sharing map's lock is held
// together with table locks only on add_edge's miss path and in add_edges. No
// store operation is called while a table lock is held; the locks are not
// re-entrant.
#pragma once

#include <array>
#include <atomic>
#include <mutex>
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

    // Edge-sharing map: unordered vertex-index pair -> edge made for it.
    mutable RwLock edge_map_lock;
    FlatHashMap<std::uint64_t, EdgeHandle, PairHash> edge_map;
    // Set once cell complex assembly has rewired an edge; from then on a map hit
    // is checked against the edge's current ends before it is used.
    std::atomic<bool> edges_rewired{false};
    // Moved on before and after cell complex assembly rewires edges, so that a
    // face geometry copied under another value is read again.
    std::atomic<std::uint64_t> geometry_epoch{0};

    TopologyStore() = default;
    TopologyStore(const TopologyStore&) = delete;
    TopologyStore& operator=(const TopologyStore&) = delete;

    // Writers.
    VertexHandle add_vertex(double x, double y, double z);
    EdgeHandle add_edge_no_share(VertexHandle start, VertexHandle end);
    EdgeHandle add_edge(VertexHandle start, VertexHandle end);
    // add_edge for each pair in order (a pair may reuse an edge made earlier
    // in the list), every vertex checked first and the locks taken once.
    std::vector<EdgeHandle> add_edges(const std::vector<std::pair<VertexHandle, VertexHandle>>& ends);
    WireHandle add_wire(std::vector<EdgeHandle> edges, std::vector<bool> orientations, bool closed);
    FaceHandle add_face(WireHandle outer, std::vector<WireHandle> inner);
    ShellHandle add_shell(std::vector<FaceHandle> faces, bool closed);
    CellHandle add_cell(ShellHandle outer, std::vector<ShellHandle> inner);
    CellComplexHandle add_cell_complex(std::vector<CellHandle> cells);
    ClusterHandle add_cluster(std::vector<AnyHandle> members);

    // Empties every table and the edge-sharing map, keeping their room. The
    // caller excludes every other user (the Python layer's outer lock).
    void clear();
    // Record counts, vertices first; one snapshot under all eight locks.
    std::array<std::size_t, kKindCount> stats() const;

    // Refuses a handle of any kind that names no record (takes that table's lock shared).
    void check(AnyHandle h) const;
    template <TopologyKind K>
    void check(Handle<K> h) const { check(AnyHandle(h)); }

private:
    // The caller holds the edges and vertices locks exclusively.
    EdgeHandle append_edge(VertexHandle start, VertexHandle end);
    bool same_ends(EdgeHandle e, VertexHandle start, VertexHandle end) const;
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
