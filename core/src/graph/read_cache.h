// Graphs read and located, kept for the calls that follow. The graph methods
// are mostly called one after another on the same graph, and reading its two
// clusters and locating every edge end costs more than most algorithms that
// run on the result.
//
// An entry is found only under the key it was read under, which holds all
// that can change the answer: the store and its generation (moved on by
// clear), the store's geometry epoch (moved on by cell complex assembly, the
// one writer that changes a record after it is made: edge ends), the two
// cluster handles (identifiers are never reused) and the tolerance's bits.
// Process-wide, behind one mutex; a few entries, the least recently used
// dropped first, and a bound on the bytes held in all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "graph/graph_clusters.h"
#include "graph/graph_store.h"
#include "topology/store.h"

namespace vf::GraphUtil {

inline constexpr std::size_t kReadCacheEntries = 8;
inline constexpr std::size_t kReadCacheBytes = std::size_t{256} << 20;

struct ReadKey {
    const TopologyStore* store = nullptr;
    std::uint64_t generation = 0;
    std::uint64_t epoch = 0;
    ClusterHandle vertices;
    ClusterHandle edges;
    std::uint64_t tolerance_bits = 0;

    friend bool operator==(const ReadKey&, const ReadKey&) = default;
};

// The key of a read that starts now; taken before the read.
ReadKey read_key(const TopologyStore& s, GraphClusters g, double tolerance) noexcept;

// The graph kept under `key`, or null.
std::shared_ptr<const LocatedGraph> find_read(const ReadKey& key);
// Keeps `graph`, read under `key`, unless its epoch has moved on since (edge
// ends rewired while it was read) or it is larger than the whole bound.
void keep_read(const ReadKey& key, std::shared_ptr<const LocatedGraph> graph);
// Drops every entry (clear_store: their records are gone).
void clear_read_cache();
// Entries and bytes held now.
std::size_t read_cache_entries();
std::size_t read_cache_bytes();

}  // namespace vf::GraphUtil
