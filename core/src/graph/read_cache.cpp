/*
 * Keeps located graphs in one list, most recently used first, and a running total of their bytes,
 * both guarded by a single mutex. A caller takes a key before it reads, asks for the graph under
 * that key and, on a miss, reads it and hands it over under the same key. Graphs pushed out are
 * moved to a local list, so their memory is freed once the mutex is released.
 */
#include "graph/read_cache.h"

#include <algorithm>
#include <bit>
#include <mutex>
#include <utility>
#include <vector>

namespace vf::GraphUtil {

namespace {

template <class T>
std::size_t bytes_of(const std::vector<T>& v) noexcept {
    // Capacity rather than size, so spare room that a vector holds also counts against the bound.
    return v.capacity() * sizeof(T);
}

std::size_t footprint(const LocatedGraph& g) noexcept {
    const GraphSnapshot& s = g.snapshot;
    const graph::Adjacency& a = g.adjacency;
    return sizeof(LocatedGraph) + bytes_of(s.vertices) + bytes_of(s.positions) + bytes_of(s.edges) +
           bytes_of(s.end_refs) + bytes_of(s.outside) + g.index.memory_bytes() + bytes_of(g.sources) +
           bytes_of(g.ends) + bytes_of(a.offsets) + bytes_of(a.targets) + bytes_of(a.edges);
}

struct Entry {
    ReadKey key;
    std::shared_ptr<const LocatedGraph> graph;
    std::size_t bytes = 0;
};

struct Cache {
    std::mutex lock;
    std::vector<Entry> entries;  // most recently used first
    std::size_t bytes = 0;

    // The caller holds `lock`; the entry goes to `dropped`, to be freed
    // after the lock is let go.
    void erase(std::size_t i, std::vector<Entry>& dropped) {
        // Taken off before the erase below, after which index i names the following entry.
        bytes -= entries[i].bytes;
        dropped.push_back(std::move(entries[i]));
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
    }
};

Cache& cache() {
    static Cache* const c = new Cache();  // lives until the process ends, past any static store
    return *c;
}

}  // namespace

ReadKey read_key(const TopologyStore& s, GraphClusters g, double tolerance) noexcept {
    // Comparing bits makes 0.0 and -0.0 different keys, while a NaN matches a NaN of the same
    // bits.
    return {&s,         s.generation.load(std::memory_order_acquire), s.geometry_epoch.load(std::memory_order_acquire),
            g.vertices, g.edges,                                       std::bit_cast<std::uint64_t>(tolerance)};
}

std::shared_ptr<const LocatedGraph> find_read(const ReadKey& key) {
    Cache& c = cache();
    std::lock_guard guard(c.lock);
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
        if (!(c.entries[i].key == key)) continue;
        // Moves entry i to the front and shifts those before it back by one: A B C D with i = 2
        // becomes C A B D.
        std::rotate(c.entries.begin(), c.entries.begin() + static_cast<std::ptrdiff_t>(i),
                    c.entries.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        return c.entries.front().graph;
    }
    return nullptr;
}

void keep_read(const ReadKey& key, std::shared_ptr<const LocatedGraph> graph) {
    const TopologyStore& s = *key.store;
    if (s.geometry_epoch.load(std::memory_order_acquire) != key.epoch ||
        s.generation.load(std::memory_order_acquire) != key.generation)
        return;
    const std::size_t bytes = footprint(*graph);
    // Without this test the loop below would empty the cache and the graph would still not fit.
    if (bytes > kReadCacheBytes) return;
    Cache& c = cache();
    // Declared before the guard and so destroyed after it.
    std::vector<Entry> dropped;
    std::lock_guard guard(c.lock);
    // A graph read on two threads at once is kept once.
    for (std::size_t i = 0; i < c.entries.size(); ++i)
        if (c.entries[i].key == key) {
            c.erase(i, dropped);
            break;
        }
    // A full list of 8 loses its last entry, leaving 7 and room for the new one.
    while (!c.entries.empty() && (c.entries.size() >= kReadCacheEntries || c.bytes + bytes > kReadCacheBytes))
        c.erase(c.entries.size() - 1, dropped);
    c.entries.insert(c.entries.begin(), Entry{key, std::move(graph), bytes});
    // Raised only after the insertion, so a failed allocation there leaves the total matching the
    // entries.
    c.bytes += bytes;
}

void clear_read_cache() {
    Cache& c = cache();
    std::vector<Entry> dropped;  // released after the lock
    std::lock_guard guard(c.lock);
    dropped.swap(c.entries);
    c.bytes = 0;
}

std::size_t read_cache_entries() {
    Cache& c = cache();
    std::lock_guard guard(c.lock);
    return c.entries.size();
}

std::size_t read_cache_bytes() {
    Cache& c = cache();
    std::lock_guard guard(c.lock);
    return c.bytes;
}

}  // namespace vf::GraphUtil
